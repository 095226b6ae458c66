// Every caption readable in every language: the main window's two pages, the palette and each
// dialog, checked in all eleven translations as a user reaches them (the language chosen in the
// settings view, pages and dialogs opened with their buttons). A caption is a visible label,
// button or check box with text. Each one
//   - is drawn at 11 px or more (at scale 1),
//   - fits its widget as drawn (wrapped where it wraps), or is elided with a tooltip,
//   - is not covered by a sibling widget stacked above it.
// LW_CAPTION_SHOTS=folder saves a picture of each page and dialog per language there.
#include "app/autoupdate.h"
#include "app/dialogs.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "core/appglobals.h"
#include "devices/devicesetup.h"
#include "layout/controller_view.h"
#include "layout/devicecanvas.h"
#include "layout/warning_view.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QtTest>

namespace {

constexpr int MIN_PIXELS = 11;
const QChar ELLIPSIS(0x2026);

struct Caption {
    QString text;
    QRect room;        // where the text may be drawn, in the widget's coordinates
    int flags = 0;     // alignment and wrapping as drawn
};

// The text and the room a widget draws it in, or a null text when it shows none.
Caption captionOf(QWidget* w) {
    Caption c;
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->pixmap(Qt::ReturnByValue).isNull() && l->textFormat() != Qt::RichText) {
            c.text = l->text();
            c.room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            c.flags = int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
        }
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        c.text = b->text();
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            QStyleOptionButton o;
            o.initFrom(box);
            o.text = box->text();
            c.room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, box);
            c.flags = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton o;
            o.initFrom(push);
            o.text = push->text();
            c.room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &o, push);
            c.flags = Qt::AlignCenter;
        } else {
            c.room = b->contentsRect();
            c.flags = Qt::AlignCenter;
        }
        c.text.remove(QLatin1Char('&'));
    }
    if (c.text.trimmed().isEmpty()) c.text.clear();
    return c;
}

// The rectangle the text takes as drawn, and whether it fits the room.
QRect drawnRect(QWidget* w, const Caption& c, bool* fits) {
    const QFontMetrics m = w->fontMetrics();
    const QRect need = m.boundingRect(QRect(c.room.topLeft(), QSize(c.room.width(), 100000)),
                                      c.flags & ~Qt::AlignVertical_Mask, c.text);
    *fits = need.width() <= c.room.width() && need.height() <= c.room.height();
    return QStyle::alignedRect(w->layoutDirection(), Qt::Alignment(c.flags & Qt::AlignVertical_Mask) | Qt::AlignHCenter,
                               need.size().boundedTo(c.room.size()), c.room)
        .intersected(c.room);
}

// True when w, or a widget between it and root, is hidden whole by a sibling stacked above it.
bool hiddenUnderPage(QWidget* w, QWidget* root) {
    for (QWidget* a = w; a && a != root; a = a->parentWidget()) {
        QWidget* parent = a->parentWidget();
        if (!parent) break;
        const QObjectList siblings = parent->children();
        for (int i = siblings.indexOf(a) + 1; i < siblings.size(); ++i) {
            auto* s = qobject_cast<QWidget*>(siblings[i]);
            if (s && s->isVisible() && !s->isWindow() && s->geometry().contains(a->geometry())) return true;
        }
    }
    return false;
}

// Fails the test for every caption under root that breaks one of the three rules.
void checkCaptions(QWidget* root, const QString& where) {
    QStringList faults;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisible() || w->isWindow() != (w == root && root->isWindow())) continue;
        const Caption c = captionOf(w);
        // A caption under a page (the set-up page over the canvas) is not shown.
        if (c.text.isNull() || hiddenUnderPage(w, root)) continue;
        const QString name = QStringLiteral("%1 \"%2\" (%3)")
                                 .arg(QLatin1String(w->metaObject()->className()), c.text, w->objectName());
        const int pixels = QFontInfo(w->font()).pixelSize();
        if (pixels < qRound(MIN_PIXELS * lw::dpiScale)) faults << QStringLiteral("%1: drawn at %2 px").arg(name).arg(pixels);
        bool fits = false;
        const QRect drawn = drawnRect(w, c, &fits);
        if (!fits)
            faults << QStringLiteral("%1: does not fit %2 x %3 (needs %4 x %5 at %6 px)")
                          .arg(name)
                          .arg(c.room.width())
                          .arg(c.room.height())
                          .arg(w->fontMetrics().boundingRect(c.text).width())
                          .arg(w->fontMetrics().height())
                          .arg(pixels);
        if (c.text.contains(ELLIPSIS) && w->toolTip().isEmpty()) faults << name + ": elided without a tooltip";
        // Siblings stacked above it must leave its text free.
        QWidget* parent = w->parentWidget();
        if (!parent || w == root) continue;
        const QRect text = drawn.translated(w->pos());
        const QObjectList siblings = parent->children();
        for (int i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            auto* s = qobject_cast<QWidget*>(siblings[i]);
            if (!s || !s->isVisible() || s->isWindow()) continue;
            if (s->geometry().intersects(text))
                faults << QStringLiteral("%1: covered by %2 (%3)")
                              .arg(name, QLatin1String(s->metaObject()->className()), s->objectName());
        }
    }
    for (const QString& f : faults) qWarning().noquote() << "caption fault in the" << where + ":" << f;
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1: %2 captions break the rules (listed above)").arg(where).arg(faults.size())));
}

void shoot(QWidget* w, const QString& language, const QString& what) {
    const QString dir = qEnvironmentVariable("LW_CAPTION_SHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    w->grab().save(QStringLiteral("%1/%2-%3.png").arg(dir, language, what));
}

} // namespace

class TestCaptions : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> w;

    void chooseLanguage(int index) {
        w->showsettingview();
        QTest::mouseClick(w->settingsView()->languageButton(index), Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        lw::useAppFilesIn(qEnvironmentVariable("LW_BIN_DIR"), dir.path());
        QVERIFY(lw::setupDeviceTransport({"Lumaweave", "--virtual-rig"}));
        w = std::make_unique<MainWindow>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->controllerView()->waitForScan();
        QVERIFY(w->controllerView()->isVisible());
    }
    void cleanupTestCase() { w.reset(); }

    void everyLanguage_data() {
        QTest::addColumn<int>("index");
        const char* names[] = {"en", "tc", "cn", "ja", "ko", "ru", "fr", "de", "es", "it", "th"};
        for (int i = 0; i < lw::LANGUAGE_COUNT; ++i) QTest::newRow(names[i]) << i;
    }
    void everyLanguage() {
        QFETCH(int, index);
        const QString language = QString::fromLatin1(QTest::currentDataTag());
        // The settings view, with the language chosen in it.
        chooseLanguage(index);
        QCOMPARE(w->languageIndex(), index);
        checkCaptions(w->settingsView(), "settings view");
        shoot(w->settingsView(), language, "settings");
        w->showsettingview();
        QVERIFY(!w->settingsView()->isVisible());

        // The set-up page over the rig: its boxes, the keyboard, "Use real hardware".
        Controller_view* page = w->controllerView();
        QVERIFY(page->isVisible());
        QVERIFY(page->realHardwareButton()->isVisible());
        checkCaptions(w.get(), "set-up page");
        shoot(w.get(), language, "setup");
        // The panel shown when nothing is found, with its way on to the rig.
        page->warningView()->setMessage(QCoreApplication::translate("Controller_view", "Could not search controller."));
        page->warningView()->setVirtualRigOffered(true);
        page->warningView()->show();
        page->warningView()->raise();
        checkCaptions(page->warningView(), "nothing-found panel");
        shoot(w.get(), language, "nothing-found");
        page->warningView()->hide();

        // The canvas page.
        page->edit_box(0);
        page->currentIndex(1, 1);
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QVERIFY(!page->isVisible());
        QVERIFY(w->canvas()->rowCount() > 0);
        checkCaptions(w.get(), "canvas page");
        shoot(w.get(), language, "canvas");

        // The help, opened and closed with its buttons.
        QTest::mouseClick(w->findChild<QPushButton*>("helpbtn"), Qt::LeftButton);
        QVERIFY(w->helpView()->isVisible());
        checkCaptions(w->helpView(), "help");
        shoot(w->helpView(), language, "help");
        QTest::mouseClick(w->helpView()->findChild<QPushButton*>("close_btn"), Qt::LeftButton);
        QVERIFY(!w->helpView()->isVisible());

        // The loading view with its cancel button, and its warning panel.
        w->loadingView()->isStartLoading(true);
        w->loadingView()->setCancellable(true);
        w->loadingView()->warningPanel()->show();
        checkCaptions(w->loadingView(), "loading view");
        w->loadingView()->warningPanel()->hide();
        w->loadingView()->isStartLoading(false);

        // The update note, made in the language in force as start-up makes it.
        {
            AutoUpdate note;
            note.show();
            checkCaptions(&note, "update note");
        }

        // The lost-controller notice.
        w->lostControllerNotice()->show();
        checkCaptions(w->lostControllerNotice(), "lost-controller notice");
        shoot(w->lostControllerNotice(), language, "lost-controller");
        w->lostControllerNotice()->hide();

        // "Return" shows the save question; "No" goes back to the set-up page for the next language.
        QTest::mouseClick(w->findChild<QPushButton*>("newbtn"), Qt::LeftButton);
        QVERIFY(w->saveQuestion()->isVisible());
        checkCaptions(w->saveQuestion(), "save question");
        shoot(w->saveQuestion(), language, "save-question");
        QTest::mouseClick(w->saveQuestion()->button(2), Qt::LeftButton);
        QTRY_VERIFY(page->isVisible());
        page->waitForScan();
    }
};

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"

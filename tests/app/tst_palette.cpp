// The palette: its colour file read as a table of damaged and hand-edited cases, the panel
// driven offscreen as a user would (sliders, number fields, the swatch field, presets,
// custom colours across a restart and a kill), and a colour picked in the palette painted
// onto a fan of the editor, with the function buttons and one Ctrl+Z.
#include "core/appglobals.h"
#include "app/mainwindow.h"
#include "app/palette.h"
#include "app/paletteini.h"
#include "devices/devicesetup.h"
#include "layout/controller_view.h"
#include "layout/devicecanvas.h"
#include "layout/editfan.h"
#include "layout/ringmath.h"
#include "layout/taichi.h"
#include "core/lightproject.h"
#include "timeline/timebar.h"
#include "timeline/transforms.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QtTest>

using namespace lw;

namespace {
// Splits the given values on commas, dropping empty entries, pads with the filler up to forty
// entries and ends with a trailing comma. For example, forty("1,4") gives "1,4," followed by
// thirty-eight zeros, each with its comma, and forty("", "7") gives forty sevens. A list already
// longer than forty is not cut.
QString forty(const QString& first, const QString& filler = QStringLiteral("0")) {
    QStringList v = first.split(',', Qt::SkipEmptyParts);
    while (v.size() < 40)
        v << filler;
    return v.join(',') + ',';
}
// Rebuilds a colour from the three int arguments of the spy's last emission, read as red, green
// and blue. The spy must have caught at least one signal before this is called.
QColor announced(const QSignalSpy& spy) {
    const QList<QVariant> a = spy.last();
    return QColor(a[0].toInt(), a[1].toInt(), a[2].toInt());
}
// Scans the map row by row and returns the first pixel that ringHit assigns to LED k. If no pixel
// maps to k, it returns (-1, -1).
QPoint pointOfLed(const RingMap* map, int k) {
    for (int y = 0; y < map->height(); ++y)
        for (int x = 0; x < map->width(); ++x)
            if (ringHit(map->ringLayout(), x, y, map->mapSize()) == k) return QPoint(x, y);
    return QPoint(-1, -1);
}
// Sends a mouse event straight to the widget, so a drag can be built from a separate press, move
// and release, each with its own held-button state. The changing button is always the left one; a
// release passes NoButton because nothing is held after it.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
} // namespace

// Exercises the custom-colour file functions directly, then a PaletteWidget on its own, then the
// palette inside a MainWindow driving the virtual rig.
class TestPalette : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Counts the ini files handed out, so each case gets a name of its own in the temporary
    // directory and never reads what an earlier case wrote.
    int files = 0;

    // Uses a pre-increment, so the first name is colours1.ini. Only the path is returned; no file
    // is created.
    QString freshIni() { return dir.filePath(QStringLiteral("colours%1.ini").arg(++files)); }

private slots:
    void initTestCase() {
        useAppFilesIn(qEnvironmentVariable("LW_BIN_DIR"), dir.path());
    }

    // ---- the colour file ------------------------------------------------------------------

    void readFile_data() {
        // The columns are the raw file text, the colours expected back in order, and whether a
        // "palette: " warning must be logged.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<uint32_t>>("colours");
        QTest::addColumn<bool>("logged");
        // A template with quoted R, G and B lists and the count; %4 is the BlockNum value.
        const QString lists = "[colorblock]\nR=\"%1\"\nG=\"%2\"\nB=\"%3\"\nBlockNum=%4\n";
        // Empty text makes readFile write no file at all, so every key is absent: nothing comes
        // back and nothing is logged.
        QTest::newRow("absent keys") << QString() << QVector<uint32_t>{} << false;
        QTest::newRow("as written") << lists.arg(forty("1,4"), forty("2,5"), forty("3,6"), "2")
                                    << QVector<uint32_t>{packRgb(1, 2, 3), packRgb(4, 5, 6)} << false;
        // Unquoted lists of only two values still read as two colours, with no warning.
        QTest::newRow("unquoted, as edited by hand")
            << "[colorblock]\nR=1,4,\nG=2,5,\nB=3,6,\nBlockNum=2\n"
            << QVector<uint32_t>{packRgb(1, 2, 3), packRgb(4, 5, 6)} << false;
        // With forty entries and a count of 500, exactly twenty (7,8,9) colours come back, and the
        // excess count is logged.
        QTest::newRow("a count of 500") << lists.arg(forty("", "7"), forty("", "8"), forty("", "9"), "500")
                                        << QVector<uint32_t>(20, packRgb(7, 8, 9)) << true;
        QTest::newRow("a negative count")
            << lists.arg(forty("1"), forty("2"), forty("3"), "-4") << QVector<uint32_t>{} << true;
        // The out-of-range entry drops the whole second colour, so (1,2,3) and (7,8,9) come back,
        // and a warning is logged.
        QTest::newRow("a value of 300") << lists.arg(forty("1,300,7"), forty("2,5,8"), forty("3,6,9"), "3")
                                        << QVector<uint32_t>{packRgb(1, 2, 3), packRgb(7, 8, 9)} << true;
        QTest::newRow("text for a value") << lists.arg(forty("1,red,7"), forty("2,5,8"), forty("3,6,9"), "3")
                                          << QVector<uint32_t>{packRgb(1, 2, 3), packRgb(7, 8, 9)} << true;
        // With an unreadable count, the three leading colours come back, the middle all-zero one
        // included as 0, while the zero padding after them does not.
        QTest::newRow("text for the count")
            << lists.arg(forty("1,0,7"), forty("2,0,8"), forty("3,0,9"), "many")
            << QVector<uint32_t>{packRgb(1, 2, 3), 0, packRgb(7, 8, 9)} << true;
        // The blue list holds only one value, so only one whole colour, (1,2,3), comes back,
        // although the count is 5.
        QTest::newRow("lists shorter than the count")
            << lists.arg("1,4,", "2,5,", "3,", "5") << QVector<uint32_t>{packRgb(1, 2, 3)} << true;
    }
    void readFile() {
        QFETCH(QString, text);
        QFETCH(QVector<uint32_t>, colours);
        QFETCH(bool, logged);
        const QString path = freshIni();
        // The file is written only for non-empty text, which is how the "absent keys" row gets no
        // file.
        if (!text.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
        }
        // Must be registered before the read; QTest then fails the case if no matching warning
        // appears.
        if (logged) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("palette: .*"));
        QCOMPARE(readCustomColours(path), colours);
    }

    // Writes two colours, then checks the stored lists padded to forty, the count and a round
    // trip. After that, a write of 21 colours must be refused without touching the file.
    void writtenFormat() {
        const QString path = freshIni();
        const QVector<uint32_t> c{packRgb(255, 0, 10), packRgb(0, 127, 255)};
        QVERIFY(writeCustomColours(path, c));
        QSettings ini(path, QSettings::IniFormat);
        // Red of the two colours is 255 and 0, so the padded list is "255,0," followed by
        // thirty-eight zeros.
        QCOMPARE(ini.value(KEY_CUSTOM_RED).toString(), forty("255,0"));
        QCOMPARE(ini.value(KEY_CUSTOM_BLUE).toString(), forty("10,255"));
        QCOMPARE(ini.value(KEY_CUSTOM_COUNT).toInt(), 2);
        QCOMPARE(readCustomColours(path), c);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("palette: 21 custom colours refused.*"));
        QVERIFY(!writeCustomColours(path, QVector<uint32_t>(21, 1)));
        // The refused write left the earlier two colours in place.
        QCOMPARE(readCustomColours(path), c); // nothing held was lost
    }

    // ---- the panel --------------------------------------------------------------------------

    void sliderAndFieldInStep() {
        // The widget gets its own fresh ini path, so no other case's custom colours reach it.
        PaletteWidget pal(nullptr, freshIni());
        pal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pal));
        QSignalSpy chosen(&pal, &PaletteWidget::sendSelectRGB);
        QSignalSpy apply(&pal, &PaletteWidget::sendallclicked);

        // Drag the red slider's handle: the field follows at once, the colour is told on release.
        QSlider* red = pal.slider(0);
        // Builds a slider style option like the one the style paints from, to find where the
        // handle really is. The press must land on the handle so that the move drags it instead of
        // paging the slider.
        QStyleOptionSlider opt;
        opt.initFrom(red);
        opt.orientation = Qt::Horizontal;
        opt.minimum = red->minimum();
        opt.maximum = red->maximum();
        opt.sliderPosition = opt.sliderValue = red->value();
        const QPoint handle =
            red->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, red).center();
        mouse(red, QEvent::MouseButtonPress, handle, Qt::LeftButton);
        // A move to the middle of the track while the button is held raises the value above its
        // starting zero.
        mouse(red, QEvent::MouseMove, QPoint(red->width() / 2, handle.y()), Qt::LeftButton);
        QVERIFY(red->value() > 0);
        QCOMPARE(pal.field(0)->text(), QString::number(red->value()));
        // While dragging, only the number field follows; no colour is announced until the release.
        QCOMPARE(chosen.count(), 0);
        mouse(red, QEvent::MouseButtonRelease, QPoint(red->width() / 2, handle.y()), Qt::NoButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(announced(chosen), QColor(red->value(), 0, 0));
        // The same release also triggers one apply signal alongside the announced colour.
        QCOMPARE(apply.count(), 1);
        QCOMPARE(pal.currentColour(), QColor(red->value(), 0, 0));

        // The reverse: a number typed into the green field and Return.
        QSignalSpy focus(&pal, &PaletteWidget::focussed);
        QLineEdit* green = pal.field(1);
        green->setFocus();
        green->selectAll();
        // The slider takes the typed value at once, before Return.
        QTest::keyClicks(green, "77");
        QCOMPARE(pal.slider(1)->value(), 77);
        QTest::keyClick(green, Qt::Key_Return);
        QCOMPARE(announced(chosen), QColor(red->value(), 77, 0));
        // Return announces red and 77 together and reports focus as lost.
        QCOMPARE(focus.last().first().toBool(), false);
        // The field takes nothing beyond 255.
        green->selectAll();
        // Whether the field rejects the last digit or clamps the value, it must never hold more
        // than 255.
        QTest::keyClicks(green, "300");
        QVERIFY(green->text().toInt() <= 255);
    }

    void swatchField_data() {
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("shade");
        QTest::addColumn<QString>("colour");
        // The hue picks the column and the shade picks the row of the swatch field; both are
        // zero-based.
        QTest::newRow("first") << 0 << 0 << "#FFEBEE";
        QTest::newRow("red 500") << 0 << 5 << "#F44336";
        QTest::newRow("pink 900") << 1 << 9 << "#880E4F";
        QTest::newRow("green 500") << 9 << 5 << "#4CAF50";
        QTest::newRow("amber 700") << 13 << 7 << "#FFA000";
        QTest::newRow("last") << 18 << 9 << "#263238";
    }
    void swatchField() {
        QFETCH(int, hue);
        QFETCH(int, shade);
        QFETCH(QString, colour);
        PaletteWidget pal(nullptr, freshIni());
        QSignalSpy chosen(&pal, &PaletteWidget::sendSelectRGB);
        QSignalSpy apply(&pal, &PaletteWidget::sendallclicked);
        ColorPickView* field = pal.pickView();
        // The field's size is pinned so that centreOf maps each cell to the expected place.
        QCOMPARE(field->size(), QSize(209, 150));
        QTest::mouseClick(field, Qt::LeftButton, {}, field->centreOf(hue, shade));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(announced(chosen), QColor(colour));
        QCOMPARE(apply.count(), 1);
        // The sliders and fields follow the pick. For red 500, #F44336, blue slider 2 reads 0x36 =
        // 54 and red field 0 reads 244.
        QCOMPARE(pal.slider(2)->value(), QColor(colour).blue());
        QCOMPARE(pal.field(0)->text(), QString::number(QColor(colour).red()));
    }

    void allSwatchesDistinct() {
        QSet<QString> seen;
        for (const char* c : ColorPickView::COLOURS) {
            QVERIFY(QColor(QLatin1String(c)).isValid());
            seen.insert(QLatin1String(c));
        }
        // Every entry must parse as a colour, and the set's size matching COUNT shows that no
        // string repeats.
        QCOMPARE(seen.size(), ColorPickView::COUNT);
    }

    void presetsRandomAndEditMode() {
        PaletteWidget pal(nullptr, freshIni());
        QSignalSpy chosen(&pal, &PaletteWidget::sendSelectRGB);
        QSignalSpy apply(&pal, &PaletteWidget::sendallclicked);
        QSignalSpy random(&pal, &PaletteWidget::sendrandomcolor);
        QTest::mouseClick(pal.preset(1), Qt::LeftButton);
        // Preset 1 announces (255,127,0) and preset 5 announces black; each press also triggers an
        // apply.
        QCOMPARE(announced(chosen), QColor(255, 127, 0));
        QTest::mouseClick(pal.preset(5), Qt::LeftButton);
        QCOMPARE(announced(chosen), QColor(0, 0, 0));
        QCOMPARE(apply.count(), 2);
        QTest::mouseClick(pal.randomButton(), Qt::LeftButton);
        QCOMPARE(random.count(), 1);
        // The random button emits only its own signal; no colour is announced and the current one
        // stays.
        QCOMPARE(chosen.count(), 2); // the colour stays
        QTest::mouseClick(pal.fillButton(), Qt::LeftButton);
        QCOMPARE(apply.count(), 3);
        // While LEDs are edited one by one, a choice is only announced.
        pal.setLedEditMode(true);
        QTest::mouseClick(pal.preset(7), Qt::LeftButton);
        QTest::mouseClick(pal.pickView(), Qt::LeftButton, {}, pal.pickView()->centreOf(3, 3));
        QTest::mouseClick(pal.randomButton(), Qt::LeftButton);
        QCOMPARE(chosen.count(), 4);
        QCOMPARE(apply.count(), 3);
        QCOMPARE(random.count(), 1);
        // A press on the preview tells the colour again.
        pal.setLedEditMode(false);
        // A press on the preview re-announces the current colour without applying it.
        QTest::mouseClick(&pal, Qt::LeftButton, {}, PaletteWidget::previewRect().center());
        QCOMPARE(chosen.count(), 5);
        QCOMPARE(apply.count(), 3);
    }

    void customColoursKeepTwenty() {
        const QString path = freshIni();
        PaletteWidget pal(nullptr, path);
        // Twenty-one inserts of (i, 2i, 3i); only twenty are kept. The file's last colour is
        // (19,38,57), so the twenty-first, (20,40,60), was refused.
        for (int i = 0; i < 21; ++i) {
            pal.setCurrentColour(i, 2 * i, 3 * i);
            QTest::mouseClick(pal.insertButton(), Qt::LeftButton);
        }
        QCOMPARE(pal.customCount(), 20);
        QVERIFY(pal.customSwatch(19));
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(KEY_CUSTOM_COUNT).toInt(), 20);
        QCOMPARE(readCustomColours(path).last(), packRgb(19, 38, 57));

        // Remove swatch 4: pressed, then the delete button.
        QSignalSpy chosen(&pal, &PaletteWidget::sendSelectRGB);
        // Swatch 4 holds the fifth insert, i = 4, so it announces (4,8,12).
        QTest::mouseClick(pal.customSwatch(4), Qt::LeftButton);
        QCOMPARE(announced(chosen), QColor(4, 8, 12));
        QTest::mouseClick(pal.deleteButton(), Qt::LeftButton);
        QVERIFY(!pal.customSwatch(4));
        QCOMPARE(pal.customCount(), 19);
        // The deletion reaches the file at once, which then holds nineteen colours.
        QCOMPARE(readCustomColours(path).size(), 19);
        // The deletion cleared the selection, so a second press on the delete button removes
        // nothing.
        QTest::mouseClick(pal.deleteButton(), Qt::LeftButton); // nothing selected any more
        QCOMPARE(pal.customCount(), 19);
        // The next colour goes into the emptied slot.
        pal.setCurrentColour(200, 100, 50);
        QTest::mouseClick(pal.insertButton(), Qt::LeftButton);
        QVERIFY(pal.customSwatch(4));
        QCOMPARE(pal.customCount(), 20);
        // The refilled slot 4 is also entry 4 in the file.
        QCOMPARE(readCustomColours(path)[4], packRgb(200, 100, 50));
    }

    void customColoursSurviveARestart() {
        const QString path = freshIni();
        QVector<uint32_t> kept;
        {
            PaletteWidget pal(nullptr, path);
            for (int i : {2, 5, 9}) {
                QTest::mouseClick(pal.preset(i), Qt::LeftButton);
                QTest::mouseClick(pal.insertButton(), Qt::LeftButton);
            }
            // Swatch 0 holds preset 2, so presets 5 and 9 are the two colours kept.
            QTest::mouseClick(pal.customSwatch(0), Qt::LeftButton);
            QTest::mouseClick(pal.deleteButton(), Qt::LeftButton);
            kept = pal.customColours();
        }
        QCOMPARE(kept.size(), 2);
        PaletteWidget again(nullptr, path);
        again.loadCustomColours();
        QCOMPARE(again.customCount(), 2);
        QCOMPARE(again.customColours(), kept);
        QSignalSpy chosen(&again, &PaletteWidget::sendSelectRGB);
        // After the reload, the two kept colours sit in swatches 0 and 1, so swatch 1 gives preset
        // 9.
        QTest::mouseClick(again.customSwatch(1), Qt::LeftButton);
        QCOMPARE(announced(chosen), PaletteWidget::PRESETS[9]);
    }

    void customColourSurvivesAKill() {
        const QString path = freshIni();
        // The file starts with one colour, (1,1,1); the child is started on the same path.
        QVERIFY(writeCustomColours(path, {packRgb(1, 1, 1)}));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(qEnvironmentVariable("LW_TEST_BIN_DIR") + "/lw_palettechild", {path});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit); // killed, nothing was closed
        const QColor green = PaletteWidget::PRESETS[3];
        // The file holds the colour the child added, preset 3, after (1,1,1), even though the
        // child never closed.
        QCOMPARE(readCustomColours(path),
                 (QVector<uint32_t>{packRgb(1, 1, 1), packRgb(green.red(), green.green(), green.blue())}));
    }

    // ---- painted through the editor's widgets --------------------------------------------------

    void paintedThroughTheWidgets() {
        QVERIFY(setupDeviceTransport({"Lumaweave", "--virtual-rig"}));
        LightProject& p = LightProject::instance();
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Controller_view* page = w.controllerView();
        page->edit_box(0);
        page->currentIndex(1, 1); // "Orbix Plus", a 12-LED fan
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QVERIFY(!page->isVisible());
        QCOMPARE(p.readDevices()[0].LED_Num, 12);
        // The box and port from the device record address every LED read through the lambda below.
        const int box = p.readDevices()[0].Box, port = p.readDevices()[0].Device;
        RingMap* map = w.canvas()->container(0)->ringMap();
        QVERIFY(map);
        auto led = [&](int id, int k) { return p.ledColour(box, port, id, k); };
        auto press = [&](const char* name) {
            // The buttons are looked up by object name among the window's direct children; each
            // must be visible before it is clicked.
            auto* b = w.findChild<QPushButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
            QVERIFY(b && b->isVisible());
            QTest::mouseClick(b, Qt::LeftButton);
        };
        // These are the swatches at shade 5 in columns 0, 9 and 13, the same cells picked below.
        const uint32_t red500 = packRgb(0xF4, 0x43, 0x36), green500 = packRgb(0x4C, 0xAF, 0x50),
                       amber500 = packRgb(0xFF, 0xC1, 0x07);
        ColorPickView* field = w.palette()->pickView();
        QPushButton* seven = w.findChild<QPushButton*>("7", Qt::FindDirectChildrenOnly);
        // The switch's state shows only in its style sheet's icon.
        QVERIFY(seven->styleSheet().contains("auto_on.png")); // the colour-change switch starts on

        // Switched off, a picked colour only becomes the brush: a click on an LED paints it.
        press("7");
        QVERIFY(seven->styleSheet().contains("auto_off.png"));
        QTest::mouseClick(field, Qt::LeftButton, {}, field->centreOf(0, 5));
        // With the switch off, the pick adds no block and leaves nothing pending.
        QCOMPARE(p.blockCount(0), 1);
        QVERIFY(!p.edit_pending);
        QTest::mouseClick(map, Qt::LeftButton, {}, pointOfLed(map, 3));
        QCOMPARE(led(1, 3), red500);
        QCOMPARE(led(1, 2), 0u);
        QTest::mouseClick(field, Qt::LeftButton, {}, field->centreOf(9, 5));
        QTest::mouseClick(map, Qt::LeftButton, {}, pointOfLed(map, 4));
        QCOMPARE(led(1, 4), green500);
        QCOMPARE(led(1, 3), red500);

        // Clockwise: every colour one LED down. One Ctrl+Z takes it back.
        press("0");
        QCOMPARE(led(1, 2), red500);
        QCOMPARE(led(1, 3), green500);
        QCOMPARE(checkConsistency(p), QString());
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(led(1, 3), red500);
        QCOMPARE(led(1, 4), green500);
        QCOMPARE(led(1, 2), 0u);

        // Switched on again, a picked colour is laid over the selected fan as the next block
        // (and ends the Ctrl mode that Ctrl+Z entered, as nothing is selected).
        QVERIFY(w.timeBar()->editor().ctrlMode());
        press("7");
        QTest::mouseClick(field, Qt::LeftButton, {}, field->centreOf(13, 5));
        // The amber pick adds block 2, filled on all twelve LEDs, bringing the count to 3.
        QCOMPARE(p.blockCount(0), 3);
        for (int k = 0; k < 12; ++k)
            QCOMPARE(led(2, k), amber500);

        // With Add Object on, each click adds the next step as a block of its own, right
        // after the one it came from; the later block moves along.
        w.timeBar()->edit_block(1, 0);
        // The "6" button turns on auto-add, so each press of "2" inserts a shifted copy after
        // block 1.
        press("6");
        QVERIFY(w.timeBar()->transforms().autoAdd());
        press("2");
        press("2");
        // A step may still be pending, which is why the pending edit is counted in. Block 2 has
        // red at 2 and green at 3, block 3 has red at 1, and amber is pushed to block 4.
        QCOMPARE(p.blockCount(0) + (p.edit_pending ? 1 : 0), 5);
        QCOMPARE(led(1, 3), red500); // the block it started from is unchanged
        QCOMPARE(led(2, 2), red500);
        QCOMPARE(led(2, 3), green500);
        QCOMPARE(led(3, 1), red500);
        QCOMPARE(led(4, 0), amber500);
        QCOMPARE(checkConsistency(p), QString());
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        // Undo removes only the second step: block 2 keeps its colours and amber moves back to
        // block 3.
        QCOMPARE(p.blockCount(0), 4); // the last step is gone, the rest stays
        QCOMPARE(led(2, 3), green500);
        QCOMPARE(led(3, 0), amber500);
    }
};

QTEST_MAIN(TestPalette)
#include "tst_palette.moc"

// The configuration page driven with the mouse, offscreen: the controller list, the warning
// panel, dragging devices on and off ports, the sub-lists, the check boxes, "Done", and the
// select reports that reach a box of the virtual rig when a port is chosen.
#define QTEST_QPA_MOUSE_HANDLING // mouse events go through the window, as real ones do
#include "core/appglobals.h"
#include "devices/deviceregistry.h"
#include "devices/devicetestutil.h"
#include "devices/reports.h"
#include "devices/sendcmdthread.h"
#include "devices/virtualrig.h"
#include "layout/configgeometry.h"
#include "layout/controller_view.h"
#include "layout/controllerbox.h"
#include "core/devicecatalog.h"
#include "layout/fakediscovery.h"
#include "layout/warning_view.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <thread>

using namespace lw;
namespace cfg = lw::config;

namespace {

const char* const DX_TEXT = "Please put on the Glacio DX water block and Glacio DX fans to the controller.";
const char* const CASE_TEXT =
    "Please put on Vaultcase 350P top LED strip light and bottom  LED \nstrip light to the controller.";

// A page over a scripted discovery; families[i] is the family of controller number i
// (-1: absent).
std::unique_ptr<Controller_view> makePage(FakeDiscovery** out, std::initializer_list<int> families,
                                          const std::function<void(FakeDiscovery&)>& more = {}) {
    auto d = std::make_unique<FakeDiscovery>();
    int slot = 0;
    for (int f : families) {
        if (f >= 0) d->present(slot, f);
        ++slot;
    }
    if (more) more(*d);
    *out = d.get();
    auto page = std::make_unique<Controller_view>(std::move(d));
    page->show();
    if (!QTest::qWaitForWindowExposed(page.get())) qWarning("page not exposed");
    return page;
}

QPoint centreOnPage(Controller_view& page, QWidget* w) {
    return w->mapTo(&page, w->rect().center());
}

// Presses on a widget, moves the mouse over the page in a few steps and releases it at
// `to` (page coordinates).
void drag(Controller_view& page, QWidget* from, QPoint to) {
    const QPoint start = centreOnPage(page, from);
    QTest::mousePress(&page, Qt::LeftButton, {}, start);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(&page, start + (to - start) * i / 4);
    QTest::mouseRelease(&page, Qt::LeftButton, {}, to);
}

void clickPort(Controller_view& page, int port) {
    QTest::mouseClick(&page, Qt::LeftButton, {}, cfg::portRect(port - 1).center());
}

QPoint portCentre(int port) {
    return cfg::portRect(port - 1).center();
}

// A picture of the current family's panel, scrolled into view.
QWidget* picture(Controller_view& page, const char* name) {
    const int position = deviceListOfBoxtype(page.currentBoxtype()).indexOf(QString::fromLatin1(name));
    QWidget* w = page.pictureButton(page.currentBoxtype(), position);
    if (!w) return nullptr;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(w);
            break;
        }
    QCoreApplication::processEvents();
    return w;
}

QString portStyle(Controller_view& page, int port) {
    return qobject_cast<QPushButton*>(page.portButton(port))->styleSheet();
}

// Translates every text of the page with a prefix.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        return QLatin1String(context) == QLatin1String("Controller_view") ? "[x]" + QString::fromUtf8(source)
                                                                          : QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class TestControllerView : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString iniPath() const { return dir_.filePath(QStringLiteral("BoxInformatin.ini")); }

private slots:
    void initTestCase() {
        AppPaths paths = computeAppPaths(qEnvironmentVariable("LW_BIN_DIR"));
        paths.boxIniPath = iniPath();
        setAppPaths(paths);
        QVERIFY2(QFile::exists(paths.languageDir + "Images/list1/11.png"), "the pictures are built");
    }
    void init() {
        QFile::remove(iniPath());
        deviceCounters().reset();
    }

    // Every picture the page shows is drawn by the build.
    void everyPictureIsBuilt() {
        QStringList paths{"background.png",  "controllerbox.png", "logo.png", "Warning.png",
                          "VKP_tr20_GT.png", "BRAWNMEM.png",      "DX/1.png", "DX/2.png",
                          "Vaultcase/1.png", "Vaultcase/2.png"};
        for (int boxtype = 0; boxtype <= 4; ++boxtype)
            for (int k = 1; k < deviceListOfBoxtype(boxtype).size(); ++k)
                paths << QString::fromLatin1(familyInfo(boxtype)->pictureFolder).mid(7) + QString::number(k) +
                             ".png";
        for (const QString& path : paths) {
            const QImage image(appPaths().languageDir + "Images/" + path);
            QVERIFY2(!image.isNull(), qPrintable(path));
        }
        QCOMPARE(paths.size(), 10 + 9 + 18 + 20 + 21 + 21);
    }

    // Two columns: the ninth controller opens the second at (180, 20). Each controller takes
    // the first family it answers in; the first is selected and its ports shown.
    void listGeometry() {
        FakeDiscovery* d;
        auto page = makePage(&d, {1, 1, 1, 1, 1, 1, 4, 1, 1}, [](FakeDiscovery& f) {
            f.present(4, 3); // "API" beside "36" is no repetition
        });
        const QList<ControllerBox*> boxes = page->controllerBoxes();
        QCOMPARE(boxes.size(), 9);
        QCOMPARE(boxes[0]->geometry(), QRect(50, 20, 70, 60));
        QCOMPARE(boxes[7]->geometry(), QRect(50, 580, 70, 60));
        QCOMPARE(boxes[8]->geometry(), QRect(180, 20, 70, 60));
        auto* check8 = page->findChild<QCheckBox*>("8");
        QVERIFY(check8 && check8->isChecked());
        QCOMPARE(check8->geometry(), QRect(160, 40, 15, 15));
        QCOMPARE(boxes[4]->boxtype(), 1);
        QCOMPARE(boxes[6]->boxtype(), 4);
        QVERIFY(boxes[0]->isSelected());
        QCOMPARE(page->selectedSlot(), 0);
        QCOMPARE(page->portButton(1)->geometry(), QRect(680, 500, 70, 70));
        QCOMPARE(page->portButton(4)->geometry(), QRect(310, 90, 70, 70));
        QVERIFY(!page->warningView()->isVisible());
        // A rebuild lists the same controllers once.
        page->flash_cmd();
        page->waitForScan();
        QCOMPARE(page->controllerBoxes().size(), 9);
        QCOMPARE(page->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly).size(), 9);
        // Clicking another controller selects it.
        QTest::mouseClick(page->controllerBoxes()[6], Qt::LeftButton);
        QCOMPARE(page->selectedSlot(), 6);
        QCOMPARE(page->currentBoxtype(), 4);
        QVERIFY(!page->controllerBoxes()[0]->isSelected());
    }

    void repeatedNumberStopsTheList() {
        FakeDiscovery* d;
        auto page = makePage(&d, {1, 1, -1, 4}, [](FakeDiscovery& f) { f.present(1, 4); });
        QVERIFY(page->errorSet());
        QVERIFY(page->warningView()->isVisible());
        QCOMPARE(page->warningView()->message(), QString("Controller number is repeated"));
        QCOMPARE(page->setup().shownCount(), 1); // controller 0; building stopped at 1
        QVERIFY(!page->portButton(1) || !page->portButton(1)->isVisible());
        QVERIFY(!QFile::exists(iniPath()));
        QVERIFY(!page->rescanTimerActive());
    }

    // Nothing found: the message, a rescan (by button and by timer) and the virtual rig.
    void nothingFoundIsNoDeadEnd() {
        FakeDiscovery* d;
        auto page = makePage(&d, {});
        warning_view* w = page->warningView();
        QVERIFY(w->isVisible());
        QCOMPARE(w->message(), QString("Could not search controller."));
        QVERIFY(page->rescanTimerActive());
        QVERIFY(w->virtualRigButton()->isVisible());
        QCOMPARE(w->permissionNotice(), QString());

        d->next.notPermitted = QStringList{"264A:2135 /dev/hidraw3"};
        QTest::mouseClick(w->rescanButton(), Qt::LeftButton);
        page->waitForScan();
        QCOMPARE(d->scans, 2);
        QVERIFY(w->permissionNotice().contains("264A:2135 /dev/hidraw3"));
        QVERIFY(w->permissionNotice().contains("not allowed"));
        QVERIFY(w->permissionNotice().contains(permissionFixCommand()));

        d->rigScan.present[0][FAMILY_36] = d->rigScan.present[1][FAMILY_180] = true;
        QTest::mouseClick(w->virtualRigButton(), Qt::LeftButton);
        page->waitForScan();
        QCOMPARE(d->rigEnables, 1);
        QCOMPARE(page->controllerBoxes().size(), 2);
        QVERIFY(!w->isVisible());
        QVERIFY(!page->rescanTimerActive());
        QVERIFY(page->portButton(1)->isVisible());
    }

    // A keyboard alone is enough to go on.
    void keyboardAlone() {
        FakeDiscovery* d;
        auto page = makePage(&d, {}, [](FakeDiscovery& f) { f.next.keyboard = true; });
        QVERIFY(!page->warningView()->isVisible());
        auto* picture = page->findChild<QLabel*>("t20GT_image");
        QVERIFY(picture && picture->isVisible());
        QVERIFY(page->rect().contains(picture->geometry()));
        QSignalSpy closed(page.get(), &Controller_view::controller_close);
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(deviceCounters().keyboard, 1);
        QCOMPARE(deviceCounters().rows, 1);
        QVERIFY(page->donePressed());
    }

    // The controllers of lighting servers alone are enough to go on: the "Network" box lists
    // them with their LED counts, and its check box decides whether they get rows.
    void networkControllers() {
        FakeDiscovery* d;
        auto page = makePage(&d, {});
        QVERIFY(page->warningView()->isVisible());
        QVERIFY(!page->networkBox()->isVisible());
        page->setNetworkDevices({{"Strip", "server 1", 120}, {"Ram", "server 2", 0}, {"Pad", "server 2", 12}});
        QVERIFY(!page->warningView()->isVisible());
        QVERIFY(!page->rescanTimerActive());
        QVERIFY(page->networkBox()->isVisible());
        QVERIFY(page->rect().contains(page->networkBox()->geometry()));
        QCOMPARE(page->networkCheck()->text(), QString("Network"));
        QCOMPARE(page->networkList()->text(), QString("Strip: 120 LEDs\nPad: 12 LEDs")); // none without LEDs
        QCOMPARE(page->networkDevices().size(), 2);

        QSignalSpy closed(page.get(), &Controller_view::controller_close);
        QTest::mouseClick(page->networkCheck(), Qt::LeftButton, {}, QPoint(7, 11));
        QVERIFY(!page->networkCheck()->isChecked());
        QVERIFY(page->networkDevices().isEmpty());
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 0); // nothing placed
        QTest::mouseClick(page->networkCheck(), Qt::LeftButton, {}, QPoint(7, 11));
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(deviceCounters().network, 2);
        QCOMPARE(deviceCounters().rows, 2);

        page->setNetworkDevices({});
        QVERIFY(!page->networkBox()->isVisible());
    }

    // Dragging a picture onto a port assigns it; dragging the port's picture off empties it;
    // a drop counts only strictly inside the port's 80 by 80 square.
    void dragOnAndOff() {
        FakeDiscovery* d;
        auto page = makePage(&d, {1, 4});
        // The panels' pictures are read when a panel is first shown, not when the page is built.
        auto icon = [&](int boxtype, int position) {
            return qobject_cast<QAbstractButton*>(page->pictureButton(boxtype, position))->icon();
        };
        QVERIFY(icon(page->currentBoxtype(), 1).isNull());
        clickPort(*page, 2);
        QCOMPARE(page->selectedPort(), 2);
        QWidget* duo = picture(*page, "Orbix Duo");
        QVERIFY(duo && duo->isVisible());
        QVERIFY(!qobject_cast<QAbstractButton*>(duo)->icon().isNull());
        const int last = deviceListOfBoxtype(page->currentBoxtype()).size() - 1;
        QVERIFY(!icon(page->currentBoxtype(), 1).isNull() && !icon(page->currentBoxtype(), last).isNull());

        drag(*page, duo, portCentre(4));
        QCOMPARE(page->setup().box(0).codes[3], 4);
        QCOMPARE(page->setup().box(0).positions[3], 11);
        QVERIFY(portStyle(*page, 4).contains("Images/list1/11.png"));

        // Just on the edge of port 5's square: no drop; one pixel in: a drop.
        const QPoint edge = cfg::PORT_POS[4] - QPoint(5, 5);
        drag(*page, picture(*page, "Q3"), edge + QPoint(0, 40));
        QCOMPARE(page->setup().box(0).codes[4], 0);
        drag(*page, picture(*page, "Q3"), edge + QPoint(1, 40));
        QCOMPARE(page->setup().box(0).codes[4], 6);

        // Off port 4 onto the empty page: the port is empty again and shows its number.
        clickPort(*page, 4);
        drag(*page, page->portButton(4), QPoint(600, 700));
        QCOMPARE(page->setup().box(0).codes[3], 0);
        QCOMPARE(page->setup().box(0).names[3], QString("No device"));
        QCOMPARE(qobject_cast<QPushButton*>(page->portButton(4))->text(), QString("4"));
        // A picture dropped on its own port stays.
        clickPort(*page, 5);
        drag(*page, page->portButton(5), portCentre(5) + QPoint(20, 20));
        QCOMPARE(page->setup().box(0).codes[4], 6);

        // Another box keeps its own ports; coming back shows them again.
        page->edit_box(1);
        QVERIFY(!portStyle(*page, 5).contains(".png"));
        page->edit_box(0);
        QVERIFY(portStyle(*page, 5).contains("Images/list1/13.png"));
    }

    // A rescan (a controller plugged in) keeps what was set but not yet confirmed on the
    // controllers that are still there; a controller that changed its family starts afresh.
    void rescanKeepsUnconfirmedPorts() {
        FakeDiscovery* d;
        auto page = makePage(&d, {1, 4, 1});
        page->currentIndex(2, 5);
        page->edit_box(1);
        page->currentIndex(1, 1);
        page->edit_box(2);
        page->currentIndex(3, 3);
        QTest::mouseClick(page->findChild<QCheckBox*>("1"), Qt::LeftButton);
        d->present(2, FAMILY_36, false);
        d->present(2, FAMILY_180);
        d->present(5, FAMILY_36);
        page->flash_cmd();
        page->waitForScan();
        QCOMPARE(page->controllerBoxes().size(), 4);
        QCOMPARE(page->setup().box(0).positions[1], 5);
        QCOMPARE(page->setup().box(1).codes[0], 1);
        QVERIFY(!page->setup().box(1).enabled);
        QVERIFY(!page->findChild<QCheckBox*>("1")->isChecked());
        QCOMPARE(page->setup().box(2).boxtype, 4);
        QCOMPARE(page->setup().box(2).codes[2], 0);
        QVERIFY(!QFile::exists(iniPath()));
    }

    // The composite entries open sub-lists; the part still missing is offered first, and
    // both pairs can be completed.
    void subListsCompleteBothPairs() {
        FakeDiscovery* d;
        auto page = makePage(&d, {4});
        clickPort(*page, 1);
        QTest::mouseClick(picture(*page, "Glacio DX RGB"), Qt::LeftButton);
        QVERIFY(page->dxListOpen());
        QVERIFY(page->subListPart(true, 0)->isVisible());
        drag(*page, page->subListPart(true, 0), portCentre(1));
        QCOMPARE(page->setup().box(0).codes[0], DEVICE_GLACIO_RGB);
        // The fans are offered first now.
        drag(*page, page->subListPart(true, 0), portCentre(2));
        QCOMPARE(page->setup().box(0).codes[1], DEVICE_ORBIX_DUO);
        QCOMPARE(page->setup().box(0).positions[1], 13);

        QTest::mouseClick(picture(*page, "Vaultcase 350P"), Qt::LeftButton);
        QVERIFY(page->caseListOpen());
        QVERIFY(!page->dxListOpen());
        drag(*page, page->subListPart(false, 0), portCentre(3));
        drag(*page, page->subListPart(false, 0), portCentre(4));
        QCOMPARE(page->setup().box(0).codes[2], DEVICE_VAULTCASE_TOP);
        QCOMPARE(page->setup().box(0).codes[3], DEVICE_VAULTCASE_BOTTOM);

        int dxAtClose = -1;
        connect(page.get(), &Controller_view::controller_close, this,
                [&] { dxAtClose = deviceCounters().dxWaterBlocks; });
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QCOMPARE(dxAtClose, 1); // the rows are built while the pair counters still hold
        QCOMPARE(deviceCounters().dxWaterBlocks, 0);
        QCOMPARE(deviceCounters().rows, 4);
        QCOMPARE(LightProject::instance().deviceCount.load(), 4);
        QSettings ini(iniPath(), QSettings::IniFormat);
        QCOMPARE(ini.value("/0/name0").toString(), QString("Glacio RGB"));
        QCOMPARE(ini.value("/0/device3").toInt(), 21);
        QCOMPARE(ini.value("/Controllerbox/status").toBool(), true);
        QVERIFY(!page->dxListOpen() && !page->caseListOpen());
    }

    void incompletePairBlocksDone_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain Glacio RGB") << "Glacio RGB" << DX_TEXT;
        QTest::newRow("Orbix Duo alone") << "Orbix Duo" << DX_TEXT;
        QTest::newRow("case bottom alone") << "Vaultcase 350P Bottom" << CASE_TEXT;
    }
    void incompletePairBlocksDone() {
        QFETCH(QString, device);
        QFETCH(QString, text);
        FakeDiscovery* d;
        auto page = makePage(&d, {1});
        clickPort(*page, 1);
        drag(*page, picture(*page, device.toLatin1().constData()), portCentre(1));
        QSignalSpy closed(page.get(), &Controller_view::controller_close);
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 0);
        auto* panel = page->findChild<QWidget*>("pair_warning");
        QVERIFY(panel->isVisible());
        QCOMPARE(page->findChild<QLabel*>("pair_text")->text(), text);
        QCOMPARE(deviceCounters().rows, 0);
        QSettings ini(iniPath(), QSettings::IniFormat);
        QVERIFY(!ini.contains("/Controllerbox/status"));
        QCOMPARE(ini.value("/0/name0").toString(), device); // saved all the same
        QTest::mouseClick(page->findChild<QPushButton*>("pair_ok"), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
    }

    // An unticked box keeps its devices in the file but makes no rows; with a single
    // controller the tick cannot be taken away.
    void checkBoxes() {
        FakeDiscovery* d;
        auto page = makePage(&d, {1, 4});
        page->currentIndex(1, 1);
        page->edit_box(1);
        page->currentIndex(1, 1);
        auto* check1 = page->findChild<QCheckBox*>("1");
        QTest::mouseClick(check1, Qt::LeftButton);
        QVERIFY(!page->setup().box(1).enabled);
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QCOMPARE(deviceCounters().rows, 1);
        QSettings ini(iniPath(), QSettings::IniFormat);
        QCOMPARE(ini.value("/1/name0").toString(), QString("Orbix Plus"));

        auto single = makePage(&d, {-1, -1, 1});
        auto* check2 = single->findChild<QCheckBox*>("2");
        QTest::mouseClick(check2, Qt::LeftButton);
        QVERIFY(check2->isChecked());
        QVERIFY(single->setup().box(2).enabled);
    }

    void memoryModules() {
        FakeDiscovery* d;
        auto page = makePage(&d, {1, 1}, [](FakeDiscovery& f) { f.modules = 2; });
        QSignalSpy brawnmem(page.get(), &Controller_view::set_brawnmem);
        page->setbrawnmem(11);
        QCOMPARE(brawnmem.size(), 1);
        QCOMPARE(brawnmem.first().first().toInt(), 11);
        auto* picture = page->findChild<QLabel*>("brawnmem_image");
        QVERIFY(picture && picture->isVisible());
        QCOMPARE(picture->pos(), QPoint(180, 20));
        auto* check = page->findChild<QCheckBox*>("17");
        QVERIFY(check && check->isChecked());
        QSignalSpy closed(page.get(), &Controller_view::controller_close);
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(deviceCounters().memory, 2);
        QCOMPARE(d->memoryCalls, 2); // asked again when "Done" counts them
        QTest::mouseClick(check, Qt::LeftButton);
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1); // no rows left
        QCOMPARE(deviceCounters().memory, 0);
    }

    // Stored ports come back with their pictures; a name the catalog lost leaves the port empty.
    void storedPortsShowTheirPictures() {
        {
            QSettings ini(iniPath(), QSettings::IniFormat);
            ini.setValue("/0/device3", 13);
            ini.setValue("/0/name3", "Q3");
            ini.setValue("/0/device1", 5);
            ini.setValue("/0/name1", "Orbix Hexa");
        }
        FakeDiscovery* d;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Orbix Hexa is not a known device"));
        auto page = makePage(&d, {1});
        QVERIFY(portStyle(*page, 4).contains("Images/list1/13.png"));
        QCOMPARE(page->setup().box(0).codes[1], 0);
        QCOMPARE(qobject_cast<QPushButton*>(page->portButton(2))->text(), QString("2"));
    }

    void retranslation() {
        FakeDiscovery* d;
        auto page = makePage(&d, {});
        MarkingTranslator tr;
        QCoreApplication::installTranslator(&tr);
        page->retranslate();
        QCoreApplication::removeTranslator(&tr);
        QCOMPARE(page->doneButton()->text(), QString("[x]Done"));
        QCOMPARE(page->warningView()->message(), QString("[x]Could not search controller."));
    }

    // Choosing a port sends the family's select reports to the box: the chosen port red,
    // the other four dark; choosing another box darkens the old one's ports.
    void selectReportsReachTheBox() {
        auto rig =
            std::make_unique<VirtualRig>(std::vector<VirtualBoxSpec>{{FAMILY_36, 0}, {FAMILY_180, 1}}, false);
        VirtualRig* r = rig.get();
        DeviceRegistry::instance().setTransport(std::move(rig));
        auto page = std::make_unique<Controller_view>(); // the program's own discovery
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QCOMPARE(page->controllerBoxes().size(), 2);
        r->setCapture(FAMILY_36, 0, true);
        r->setCapture(FAMILY_180, 1, true);

        clickPort(*page, 3);
        QTRY_COMPARE(r->captured(FAMILY_36, 0).size(), 10);
        const QList<QByteArray> got = r->captured(FAMILY_36, 0);
        auto select = [](int family, int port, bool on) {
            QByteArray bytes(int(REPORT_193 * 2), 0);
            int reports = 0;
            const size_t n =
                buildSelect(family, port, on, reinterpret_cast<uint8_t*>(bytes.data()), &reports);
            bytes.truncate(int(n));
            return bytes;
        };
        QCOMPARE(got[0] + got[1], select(FAMILY_36, 2, true));
        QCOMPARE(got[2] + got[3], select(FAMILY_36, 0, false));
        QCOMPARE(got[8] + got[9], select(FAMILY_36, 4, false));

        r->setCapture(FAMILY_36, 0, false);
        r->setCapture(FAMILY_36, 0, true);
        QTest::mouseClick(page->controllerBoxes()[1], Qt::LeftButton);
        QTRY_COMPARE(r->captured(FAMILY_36, 0).size(), 10);
        for (int p = 0; p < 5; ++p)
            QCOMPARE(r->captured(FAMILY_36, 0)[2 * p] + r->captured(FAMILY_36, 0)[2 * p + 1],
                     select(FAMILY_36, p, false));
        clickPort(*page, 5);
        QTRY_COMPARE(r->captured(FAMILY_180, 1).size(), 5);
        QCOMPARE(r->captured(FAMILY_180, 1)[0], select(FAMILY_180, 4, true));
        page.reset();
        DeviceRegistry::instance().setTransport(nullptr);
    }

    // A box stalled inside a frame's write holds its output lock for as long as the write
    // lasts. Switching from the virtual rig to the real hardware and back still returns to
    // the event loop at once: the stalled box keeps its handle, marked for the next
    // discovery (which opens it anew once the box lets go), and nothing waits for a scan.
    void switchingRigsPastAStalledBox() {
        DeviceRegistry& registry = DeviceRegistry::instance();
        registry.setTransport(std::make_unique<VirtualRig>(std::vector<VirtualBoxSpec>{{FAMILY_36, 0}}, false));
        auto page = std::make_unique<Controller_view>(); // the program's own discovery
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QCOMPARE(page->controllerBoxes().size(), 1);
        QVERIFY(page->realHardwareButton()->isVisible());

        auto stall = std::make_shared<lwtest::Stall>();
        registry.replaceHandle(FAMILY_36, 0, std::make_unique<lwtest::StallingHandle>(stall)).reset();
        sendcmdthread sender(0);
        std::thread playing([&sender] { sender.send_Command_36(0, 0, 1, 1, 0); });
        struct Release { // whatever the checks below find, the box lets go and the thread ends
            lwtest::Stall& stall;
            std::thread& thread;
            ~Release() {
                stall.release();
                if (thread.joinable()) thread.join();
            }
        } release{*stall, playing};
        stall->waitUntilStalled();

        QElapsedTimer t;
        t.start();
        QTest::mouseClick(page->realHardwareButton(), Qt::LeftButton);
        const qint64 toHardware = t.elapsed();
        QVERIFY(!page->realHardwareButton()->isVisible());
        QVERIFY(page->waitForScan());
        t.restart();
        page->use_virtual_rig(); // what the warning panel's "virtual rig" button does
        const qint64 toRig = t.elapsed();
        qInfo() << "with a stalled box: to the real hardware in" << toHardware << "ms, back to the rig in" << toRig
                << "ms";
        // 200 ms in a plain build. A sanitizer slows the switch's own work (settings, the
        // memory modules, starting the scan) threefold; a wait on the stalled box would
        // still take until the stall ends, which it never does before these checks.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
        constexpr qint64 SWITCH_BOUND_MS = 600;
#else
        constexpr qint64 SWITCH_BOUND_MS = 200;
#endif
        QVERIFY2(toHardware < SWITCH_BOUND_MS, qPrintable(QString::number(toHardware)));
        QVERIFY2(toRig < SWITCH_BOUND_MS, qPrintable(QString::number(toRig)));
        QVERIFY(stall->stalled()); // the box is still inside its write
        QVERIFY(registry.stale(FAMILY_36, 0));

        stall->release();
        playing.join();
        page->init_controller_block(); // the next discovery opens the box of the rig anew
        QVERIFY(page->waitForScan());
        VirtualRig* rig = dynamic_cast<VirtualRig*>(registry.currentTransport());
        QVERIFY(rig);
        QVERIFY(rig->stats(FAMILY_36, 0).openHandles >= 1);
        QVERIFY(!registry.stale(FAMILY_36, 0));
        page.reset();
        registry.setTransport(nullptr);
    }
};

QTEST_MAIN(TestControllerView)
#include "tst_controller_view.moc"

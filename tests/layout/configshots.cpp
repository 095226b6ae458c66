// Draws the configuration page in typical states into PNG files, for looking at it:
//   lw_configshots OUTPUT_DIR [IMAGES_PARENT_DIR]
// The states: no controller, one, two, nine (with devices placed and a port selected), a
// refused controller, the DX sub-list open, and an incomplete pair after "Done".
#include "core/appglobals.h"
#include "fakediscovery.h"
#include "layout/controller_view.h"
#include "core/devicecatalog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// On a real display (for instance under xvfb-run) the whole screen is taken, as a user sees
// it; offscreen the page draws itself into the picture.
void shoot(Controller_view& page, const QString& file) {
    QApplication::processEvents();
    QPixmap shot;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        page.move(0, 0);
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec();
        shot = page.screen()->grabWindow(0);
    } else {
        shot = page.grab();
    }
    if (!shot.save(file))
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

std::unique_ptr<Controller_view> makePage(int controllers, FakeDiscovery** out) {
    auto d = std::make_unique<FakeDiscovery>();
    for (int i = 0; i < controllers; ++i)
        d->present(i, i % 3 == 2 ? 3 : (i % 2 ? 4 : 1));
    d->rigScan.present[0][1] = d->rigScan.present[1][4] = true;
    *out = d.get();
    auto page = std::make_unique<Controller_view>(std::move(d));
    page->show();
    return page;
}

void selectPort(Controller_view& page, int port) {
    if (auto* b = qobject_cast<QAbstractButton*>(page.portButton(port))) {
        b->pressed();
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lw_configshots OUTPUT_DIR [IMAGES_PARENT_DIR]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir settings;
    lw::AppPaths paths = lw::computeAppPaths(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                                      : QCoreApplication::applicationDirPath() + "/../bin");
    paths.boxIniPath = settings.path() + "/BoxInformatin.ini";
    lw::setAppPaths(paths);

    FakeDiscovery* d = nullptr;
    {
        auto page = makePage(0, &d);
        shoot(*page, out + "/none.png");
        d->next.notPermitted = QStringList{QStringLiteral("264A:2135 /dev/hidraw3")};
        page->rescan_function();
        page->waitForScan();
        shoot(*page, out + "/none-refused.png");
        page->use_virtual_rig();
        page->waitForScan();
        shoot(*page, out + "/none-then-rig.png");
    }
    {
        auto page = makePage(1, &d);
        shoot(*page, out + "/one.png");
        page->currentIndex(1, 1);
        page->currentIndex(4, 13);
        selectPort(*page, 2);
        shoot(*page, out + "/one-port2.png");
    }
    {
        auto page = makePage(2, &d);
        page->setup().assign(0, 0, 2);
        page->edit_box(1);
        page->currentIndex(5, 17);
        selectPort(*page, 5);
        shoot(*page, out + "/two.png");
        page->setting_complete();
        shoot(*page, out + "/two-dx-warning.png");
    }
    {
        auto page = makePage(9, &d);
        page->edit_box(8);
        selectPort(*page, 3);
        // Open the DX sub-list as a press on its picture does.
        const int dx =
            lw::deviceListOfBoxtype(page->currentBoxtype()).indexOf(QString::fromLatin1(lw::COMPOSITE_DX));
        if (auto* b = qobject_cast<QAbstractButton*>(page->pictureButton(page->currentBoxtype(), dx)))
            b->pressed();
        shoot(*page, out + "/nine-dx-list.png");
    }
    {
        auto page = makePage(16, &d);
        d->next.notPermitted = QStringList{QStringLiteral("264A:2262 /dev/hidraw7")};
        d->next.keyboard = true;
        page->flash_cmd();
        page->waitForScan();
        shoot(*page, out + "/sixteen-keyboard-refused.png");
    }
    return 0;
}

// Program entry: one editor per user; a second start hands over to the first and exits.
#include "core/appglobals.h"
#include "app/playerhandover.h"
#include "app/vkrgblightplayer.h"
#include "core/logfile.h"
#include "devices/commandline.h"
#include "devices/devicesetup.h"
#include "devices/power.h"
#include "platform/singleinstance.h"
#include "core/lightproject.h"

#include <QApplication>
#include <QDebug>
#include <QScreen>

#include <cstdio>

int main(int argc, char* argv[]) {
    // The command line first: help, the version and a refused option answer without a
    // display and before any window.
    const lw::StartOptions options = lw::parseCommandLine(lw::rawArguments(argc, argv));
    if (options.exit) {
        std::fputs(options.out.toLocal8Bit().constData(), stdout);
        std::fputs(options.error.toLocal8Bit().constData(), stderr);
        return options.exitCode;
    }
    // Diagnostics stay off the console; debug mode sends them to the log file.
    lw::installConsoleHandler();

    lw::LightProject::instance(); // the zero-filled project model, alive until the process ends
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    if (QScreen* screen = QGuiApplication::primaryScreen()) lw::dpiScale = screen->logicalDotsPerInch() / 96.0;

    lw::SingleInstance instance(QString::fromLatin1(lw::INSTANCE_NAME));
    if (!instance.acquire()) {
        instance.sendMessage(lw::MSG_HANDOVER, 1, 1);
        return 0;
    }
    QObject::connect(&instance, &lw::SingleInstance::messageReceived, [](int code, int w, int l) {
        qDebug().noquote() << QStringLiteral("window message 0x%1 wParam %2 lParam %3").arg(code, 0, 16).arg(w).arg(l);
    });
    lw::takeBoxesFromPlayer(); // a running player lets go of the boxes before any is opened

    // The real USB stack, or the virtual rig ("--virtual-rig" or the "/VirtualRig" setting).
    lw::setupDeviceTransport(app.arguments());
    // Resuming from sleep restarts the program, which reopens every device.
    lw::PowerMonitor power;
    QObject::connect(&power, &lw::PowerMonitor::restartRequested, [&instance, &app] {
        instance.release();
        lw::restartProgram(app.arguments().mid(1));
    });

    int code = 0;
    {
        VKRGBLightPlayer player;
        code = app.exec();
    }
    lw::handBoxesToPlayer();
    return code;
}

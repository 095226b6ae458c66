// The player: plays a show on the boxes without the editor, controlled over the session
// D-Bus (player/playerservice.h) or from the shell with --ctl (player/playerctl.h).
#include "core/appglobals.h"
#include "core/lightproject.h"
#include "devices/devicesetup.h"
#include "devices/hotplug.h"
#include "devices/power.h"
#include "player/playerctl.h"
#include "player/playerservice.h"
#include "player/showplayer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>
#include <QSettings>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The show played at start: the argument, else "/PlayerShow" in Fanpositionini.ini.
constexpr const char* PLAYER_SHOW_KEY = "/PlayerShow";

// SIGTERM (systemd stopping the unit), SIGINT and SIGHUP end the event loop, so that the
// player lets go of what it holds as on any other way out: the signal handler only writes a
// byte to a pipe, which the main thread reads.
int quitPipe[2] = {-1, -1};

void onQuitSignal(int) {
    const char byte = 1;
    const ssize_t written = ::write(quitPipe[1], &byte, 1);
    (void)written; // a full pipe already holds a quit
}

void quitOnSignals(QCoreApplication& app) {
    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning() << "lumaweave-player: no pipe for the quit signals; a SIGTERM ends the player at once";
        return;
    }
    auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char bytes[16];
        while (::read(quitPipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[]) {
    lw::LightProject::instance(); // the zero-filled project model, alive until the process ends
    // Every thread of the player runs Qt's own event loop rather than GLib's: the player has
    // no widgets or desktop integration that would need GLib's, and Qt's costs less at each
    // wake-up, of which the clock's thread and the senders have one a frame each. Read by
    // Qt whenever a thread's event loop is made, so it is set before the first.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumaweave-player"));
    QCoreApplication::setApplicationVersion(QLatin1String(lw::appVersion));
    QStringList args = app.arguments();
    if (args.size() >= 2 && args[1] == QLatin1String("--ctl")) return lw::runPlayerCtl(args.mid(2));

    // --virtual-rig takes an optional value, which the parser cannot express: it is taken
    // out here and handed to the device set-up as the editor's is.
    QStringList rigArgs;
    for (int i = args.size() - 1; i >= 1; --i)
        if (args[i] == QLatin1String(lw::VIRTUAL_RIG_OPTION) ||
            args[i].startsWith(QLatin1String(lw::VIRTUAL_RIG_OPTION) + QLatin1Char('='))) {
            rigArgs.prepend(args.takeAt(i));
        }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays a Lumaweave show on the controller boxes without the editor.\n"
        "Control a running player with: lumaweave-player --ctl open FILE | play | stop | seek SECONDS | status\n"
        "--virtual-rig[=LIST] plays on the emulated boxes, as in the editor."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Write the debug log to standard error."));
    parser.addOption(verbose);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The project file to play (default: /PlayerShow in Fanpositionini.ini)."));
    parser.process(args);
    if (parser.positionalArguments().size() > 1) {
        QTextStream(stderr) << "lumaweave-player: one project file at most\n";
        return 2;
    }
    if (!parser.isSet(verbose)) QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    lw::setAppPaths(lw::computeAppPaths(QCoreApplication::applicationDirPath()));
    quitOnSignals(app);
    lw::ShowPlayer player; // on the way out it stops and hands the memory modules back
    lw::PlayerService service(player);
    QString why;
    if (!service.registerOnBus(&why)) {
        QTextStream(stderr) << "lumaweave-player: " << why << "\n";
        return 1;
    }

    lw::setupDeviceTransport(rigArgs);

    // Sleep and resume: the boxes are found again and the show carries on; so too when a
    // box is plugged in.
    lw::PowerMonitor power;
    QObject::connect(&power, &lw::PowerMonitor::restartRequested, &player, &lw::ShowPlayer::rediscover);
    lw::HotplugMonitor hotplug;
    lw::HotplugHandler hotplugHandler;
    QObject::connect(&hotplug, &lw::HotplugMonitor::arrived, &hotplugHandler, &lw::HotplugHandler::deviceArrival);
    QObject::connect(&hotplug, &lw::HotplugMonitor::removed, &hotplugHandler, &lw::HotplugHandler::deviceRemoval);
    QObject::connect(&hotplugHandler, &lw::HotplugHandler::rediscoveryRequested, &player, &lw::ShowPlayer::rediscover);

    QString show = parser.positionalArguments().value(0);
    if (show.isEmpty())
        show = QSettings(lw::appPaths().fanIniPath, QSettings::IniFormat).value(QLatin1String(PLAYER_SHOW_KEY)).toString();
    // The set-up finds the boxes, so it waits while the editor runs.
    const auto startUp = [&player, show] {
        QString why;
        if (!player.setUp(&why)) qWarning().noquote() << "lumaweave-player:" << why;
        if (show.isEmpty() || !player.hasSetup()) return;
        player.open(show, [&player, show](lw::ShowPlayer::Failure f, const QString& message) {
            if (f == lw::ShowPlayer::Failure::None)
                player.play();
            else
                qWarning().noquote() << "lumaweave-player: cannot play" << show << "-" << message;
        });
    };
    if (!service.waitForEditor(startUp)) startUp();
    return app.exec();
}

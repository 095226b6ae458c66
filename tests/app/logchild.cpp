// Child process of the log tests. "debug": start-up as the editor does it, then log one
// line. "fatal": the same, then a fatal message (the process aborts).
#include "core/appglobals.h"
#include "core/logfile.h"
#include "app/startup.h"

#include <QCoreApplication>
#include <QDebug>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    lw::setAppPaths(lw::computeAppPaths(QCoreApplication::applicationDirPath()));
    const lw::StartupState state = lw::prepareSettings(lw::appPaths());
    if (state.debugMode) lw::switchDebugModeOn(lw::appPaths().logPath);
    qDebug() << "child says hello";
    if (mode == "fatal") qFatal("child ends here");
    return 0;
}

/*
 * Sets up the application during construction: app paths from the executable's folder, the
 * first-run and debug settings, an optional update check, then the main window. The window's
 * sent_Administrator signal turns debug logging on later.
 */
#include "app/vkrgblightplayer.h"

#include "app/autoupdate.h"
#include "core/logfile.h"
#include "app/mainwindow.h"

#include <QCoreApplication>
#include <QDebug>

VKRGBLightPlayer::VKRGBLightPlayer(QObject* parent) : QThread(parent) {
    // The paths must be set before prepareSettings, which is handed appPaths().
    lw::setAppPaths(lw::computeAppPaths(QCoreApplication::applicationDirPath()));
    const lw::StartupState state = lw::prepareSettings(lw::appPaths());
    firstInstalled = state.firstInstalled;
    debugMode = state.debugMode;

    if (lw::isStartAutoUpdate) {
        qDebug() << "start auto update--isStartAutoUpdate:" << lw::isStartAutoUpdate;
        startUpdateCheck();
    }

    window_ = new MainWindow;
    window_->show();
    // A debug mode already stored in the settings is switched on directly below rather than
    // through the signal.
    connect(window_, &MainWindow::sent_Administrator, this, &VKRGBLightPlayer::openDebugmode);
    if (debugMode) {
        openDebugmode();
        qDebug() << "open_debug_mode";
    }
}

// update_ stays null when no check ran, and deleting null does nothing.
VKRGBLightPlayer::~VKRGBLightPlayer() { delete update_; }

void VKRGBLightPlayer::openDebugmode() { lw::switchDebugModeOn(lw::appPaths().logPath); }

void VKRGBLightPlayer::startUpdateCheck() {
    update_ = new AutoUpdate;
    // Closing the dialog must not delete it, because this object deletes it in its destructor.
    update_->setAttribute(Qt::WA_DeleteOnClose, false);
    update_->setupVersion(QLatin1String(lw::appVersion));
    update_->getVersion();
    installationId_ = update_->readUUID();
}

#include "app/networklighting.h"

#include "core/appglobals.h"
#include "core/lightproject.h"
#include "playback/sdklink.h"
#include "sdk/rowcontrollers.h"

#include <QDebug>
#include <QSettings>

namespace lw {

const char* const SDK_SERVER_KEY = "/SdkServer";
const char* const SDK_SERVER_ADDRESS_KEY = "/SdkServerAddress";
const char* const SDK_SERVER_PORT_KEY = "/SdkServerPort";

SdkServerSettings readSdkServerSettings(const QString& iniPath) {
    QSettings ini(iniPath, QSettings::IniFormat);
    SdkServerSettings s;
    s.enabled = readIniInt(ini, QLatin1String(SDK_SERVER_KEY), 0, 1, 0) == 1;
    s.port = quint16(readIniInt(ini, QLatin1String(SDK_SERVER_PORT_KEY), 1, 65535, sdk::DEFAULT_PORT));
    const QString address = ini.value(QLatin1String(SDK_SERVER_ADDRESS_KEY)).toString().trimmed();
    if (!address.isEmpty()) {
        QHostAddress parsed;
        if (parsed.setAddress(address))
            s.address = parsed;
        else
            qWarning().noquote() << "settings:" << SDK_SERVER_ADDRESS_KEY << "is not an address:" << address
                                 << "- 127.0.0.1 is used";
    }
    return s;
}

NetworkLighting::NetworkLighting(LightProject& project, cmd_compute& playback, const QString& iniPath,
                                 QObject* parent)
    : QObject(parent), project_(project), iniPath_(iniPath) {
    server_.setSink(serverSink(playback));
}

void NetworkLighting::startFromSettings() {
    const SdkServerSettings s = readSdkServerSettings(iniPath_);
    if (!s.enabled) {
        server_.stop();
        return;
    }
    if (!s.address.isLoopback())
        qWarning().noquote() << "sdk server: listening on" << s.address.toString()
                             << "- other computers can set this PC's lights (the protocol has no login)";
    QString error;
    if (server_.start(s.address, s.port, &error)) setupChanged();
}

void NetworkLighting::setServerEnabled(bool on) {
    {
        QSettings ini(iniPath_, QSettings::IniFormat);
        ini.setValue(QLatin1String(SDK_SERVER_KEY), on ? 1 : 0);
        ini.sync();
    }
    startFromSettings();
}

void NetworkLighting::setupChanged() {
    QVector<int> rows;
    const QVector<sdk::Controller> list = sdk::rowControllers(project_, &rows);
    server_.setControllers(list, rows);
}

} // namespace lw

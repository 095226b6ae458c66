/*
 * Links the light project and its playback to networked lighting, in both directions. An SDK
 * client sends playback output through `feed_` to remote controllers listed in the ini file. An
 * SDK server offers the project's own rows as controllers to others. Both read their settings from
 * the ini file: `startFromSettings` runs once, and `startServer` runs again whenever the server is
 * switched on or off. Whenever the remote list or the project set-up changes, `feed_` is matched
 * again.
 */
#include "app/networklighting.h"

#include "core/appglobals.h"
#include "core/lightproject.h"
#include "sdk/ledgrid.h"
#include "sdk/rowcontrollers.h"

#include <QDebug>
#include <QSettings>

namespace lw {

const char* const SDK_SERVER_KEY = "/SdkServer";
const char* const SDK_SERVER_ADDRESS_KEY = "/SdkServerAddress";
const char* const SDK_SERVER_PORT_KEY = "/SdkServerPort";
const char* const SDK_SERVERS_KEY = "/SdkServers";

// A missing or out-of-range value falls back to a default: the server stays off unless the key is
// exactly 1, and an invalid port becomes `sdk::DEFAULT_PORT`. An address that is empty or cannot
// be parsed leaves the struct's default address.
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

QVector<sdk::Endpoint> readSdkServers(const QString& iniPath) {
    QSettings ini(iniPath, QSettings::IniFormat);
    // A list with commas reads back as a string list; join it again.
    const QVariant value = ini.value(QLatin1String(SDK_SERVERS_KEY));
    const QString spec = (value.type() == QVariant::StringList ? value.toStringList().join(QLatin1Char(','))
                                                               : value.toString())
                             .trimmed();
    QVector<sdk::Endpoint> servers;
    if (spec.isEmpty()) return servers;
    QString error;
    // If parsing fails, the partly parsed endpoints are cleared, so no server is connected at all
    // rather than only some of them.
    if (!sdk::parseEndpoints(spec, &servers, &error)) {
        qWarning().noquote() << "settings:" << SDK_SERVERS_KEY << "=" << spec.left(200) << "is not host:port[,host:port...]:"
                             << error << "- no lighting server is connected";
        servers.clear();
    }
    return servers;
}

NetworkLighting::NetworkLighting(LightProject& project, cmd_compute& playback, const QString& iniPath,
                                 QObject* parent)
    : QObject(parent), project_(project), playback_(playback), iniPath_(iniPath) {
    server_.setSink(serverSink(playback));
    connect(&client_, &sdk::SdkClient::controllersChanged, this, &NetworkLighting::remoteListChanged,
            Qt::QueuedConnection);
    playback_.setNetworkOutput(&feed_);
}

// Playback is detached from `feed_` before the client stops, so it no longer writes into the feed
// while the members are torn down.
NetworkLighting::~NetworkLighting() {
    playback_.setNetworkOutput(nullptr);
    client_.stop();
}

void NetworkLighting::remoteListChanged() {
    const QVector<sdk::SdkClient::Remote> remotes = client_.controllers();
    QVector<NetworkDevice> devices;
    for (const sdk::SdkClient::Remote& r : remotes)
        devices.append({r.controller.name, r.controller.location, r.controller.ledCount(), sdk::rowGrid(r.controller)});
    feed_.match(project_, remotes);
    // The feed is matched again on every change. The signal is sent only when the derived list
    // differs, so a remote that comes back with the same name, location, LED count and grid sends
    // nothing.
    if (devices == devices_) return;
    devices_ = devices;
    emit networkDevicesChanged(devices_);
}

void NetworkLighting::startFromSettings() {
    // The client is started once, before anything plays (the playback thread feeds it).
    const QVector<sdk::Endpoint> servers = readSdkServers(iniPath_);
    if (!servers.isEmpty()) client_.start(servers);
    startServer();
}

void NetworkLighting::startServer() {
    const SdkServerSettings s = readSdkServerSettings(iniPath_);
    if (!s.enabled) {
        server_.stop();
        return;
    }
    // This is only a warning; a non-loopback address is still used.
    if (!s.address.isLoopback())
        qWarning().noquote() << "sdk server: listening on" << s.address.toString()
                             << "- other computers can set this PC's lights (the protocol has no login)";
    QString error;
    // On failure, the error is discarded and no controllers are published.
    if (server_.start(s.address, s.port, &error)) setupChanged();
}

void NetworkLighting::setServerEnabled(bool on) {
    {
        QSettings ini(iniPath_, QSettings::IniFormat);
        ini.setValue(QLatin1String(SDK_SERVER_KEY), on ? 1 : 0);
        ini.sync();
    }
    startServer();
}

// Called after the server starts; it republishes the project's rows together with their row
// indices.
void NetworkLighting::setupChanged() {
    feed_.match(project_, client_.controllers());
    QVector<int> rows;
    const QVector<sdk::Controller> list = sdk::rowControllers(project_, &rows);
    server_.setControllers(list, rows);
}

} // namespace lw

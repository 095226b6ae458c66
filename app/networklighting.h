#pragma once
// The network lighting server as the editor runs it: off unless "/SdkServer=1" in
// Fanpositionini.ini (or the settings view's check box), listening on "/SdkServerAddress"
// (127.0.0.1 unless set) and "/SdkServerPort" (6742 unless set). Every configured device row
// is offered as a controller; the list is offered anew (packet 100) when the set-up changes.
//
// The client, off unless "/SdkServers=host:port[,host:port…]" names servers: their
// controllers are offered to the set-up page (networkDevicesChanged), and the rows built
// from them play on them (the playback driver's network output, playback/sdklink.h), found
// again by name and location each time a server's list is read.
//
// Threads: the GUI thread; the server and the client run on their own (sdk/sdkserver.h,
// sdk/sdkclient.h).
#include "core/setupplan.h"
#include "playback/sdklink.h"
#include "sdk/sdkclient.h"
#include "sdk/sdkserver.h"

#include <QObject>

class cmd_compute;

namespace lw {

class LightProject;

extern const char* const SDK_SERVER_KEY;         // "/SdkServer": 1 on, 0 off
extern const char* const SDK_SERVER_ADDRESS_KEY; // "/SdkServerAddress"
extern const char* const SDK_SERVER_PORT_KEY;    // "/SdkServerPort"
extern const char* const SDK_SERVERS_KEY;        // "/SdkServers": the client's servers

struct SdkServerSettings {
    bool enabled = false;
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = sdk::DEFAULT_PORT;
};
// Reads the three keys; an address or port that does not parse is logged and the default
// used.
SdkServerSettings readSdkServerSettings(const QString& iniPath);
// The servers the client connects to; none when the key is absent or empty. A list that
// does not parse is logged and none used.
QVector<sdk::Endpoint> readSdkServers(const QString& iniPath);

class NetworkLighting : public QObject {
    Q_OBJECT
public:
    NetworkLighting(LightProject& project, cmd_compute& playback, const QString& iniPath,
                    QObject* parent = nullptr);
    ~NetworkLighting() override;
    // Starts the server and the client when the settings say so.
    void startFromSettings();
    // The check box: stores the choice and starts or stops the server.
    void setServerEnabled(bool on);
    sdk::SdkServer& server() { return server_; }
    sdk::SdkClient& client() { return client_; }
    const ClientFeed& feed() const { return feed_; }
    // The controllers the client's servers offer now, for the set-up page.
    QVector<NetworkDevice> networkDevices() const { return devices_; }

signals:
    // The servers' controllers changed (a list read, a server lost).
    void networkDevicesChanged(const QVector<lw::NetworkDevice>& devices);

public slots:
    // The rows were built anew: the server offers them (and tells its clients), and the
    // network rows find their controllers.
    void setupChanged();

private:
    void startServer();
    void remoteListChanged();

    LightProject& project_;
    cmd_compute& playback_;
    QString iniPath_;
    sdk::SdkServer server_;
    sdk::SdkClient client_;
    ClientFeed feed_{client_};
    QVector<NetworkDevice> devices_;
};

} // namespace lw

#pragma once
// The network lighting server as the editor runs it: off unless "/SdkServer=1" in
// Fanpositionini.ini (or the settings view's check box), listening on "/SdkServerAddress"
// (127.0.0.1 unless set) and "/SdkServerPort" (6742 unless set). Every configured device row
// is offered as a controller; the list is offered anew (packet 100) when the set-up changes.
//
// Threads: the GUI thread; the server runs on its own (sdk/sdkserver.h).
#include "sdk/sdkserver.h"

#include <QObject>

class cmd_compute;

namespace lw {

class LightProject;

extern const char* const SDK_SERVER_KEY;         // "/SdkServer": 1 on, 0 off
extern const char* const SDK_SERVER_ADDRESS_KEY; // "/SdkServerAddress"
extern const char* const SDK_SERVER_PORT_KEY;    // "/SdkServerPort"

struct SdkServerSettings {
    bool enabled = false;
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = sdk::DEFAULT_PORT;
};
// Reads the three keys; an address or port that does not parse is logged and the default
// used.
SdkServerSettings readSdkServerSettings(const QString& iniPath);

class NetworkLighting : public QObject {
    Q_OBJECT
public:
    NetworkLighting(LightProject& project, cmd_compute& playback, const QString& iniPath,
                    QObject* parent = nullptr);
    // Starts the server when the settings say so.
    void startFromSettings();
    // The check box: stores the choice and starts or stops the server.
    void setServerEnabled(bool on);
    sdk::SdkServer& server() { return server_; }

public slots:
    // The rows were built anew: the server offers them (and tells its clients).
    void setupChanged();

private:
    LightProject& project_;
    QString iniPath_;
    sdk::SdkServer server_;
};

} // namespace lw

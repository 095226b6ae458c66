#pragma once
// One editor per user: a lock file names the running instance and a local socket carries
// window messages (code, wParam, lParam) to it. A second start hands over and exits.
// Lives on the GUI thread.
#include <QLockFile>
#include <QObject>

#include <memory>

class QLocalServer;

namespace lw {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first: the lock is held and the socket listens.
    bool acquire();
    // Gives the lock and the socket up (before the program restarts itself).
    void release();
    // Sends one message to the running instance; false when nobody listens.
    bool sendMessage(int code, int wParam, int lParam, int timeoutMs = 1000) const;


signals:
    void messageReceived(int code, int wParam, int lParam);

private:
    void readClient();
    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace lw

#pragma once
// One editor per user: a lock file names the running instance and a local socket carries
// window messages (code, wParam, lParam) to it. A second start hands over and exits. Both
// live in the private runtime folder; without one the editor starts without the hand-over.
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

    // True when this process goes on: it is the first (the lock is held and the socket
    // listens), or there is no private runtime folder (platform/windowmessage.h) and it runs
    // without the hand-over. False when another instance holds the lock.
    bool acquire();
    // The lock is held and a second start hands over to this one.
    bool handOverActive() const { return handOver_; }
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
    bool handOver_ = false;
};

} // namespace lw

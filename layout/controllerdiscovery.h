#pragma once
// What the configuration page needs from the device side, in one small interface: which
// controller numbers of which family are present, the keyboard, the memory modules, the
// devices found but not permitted to this user, the virtual rig, and lighting a port.
// The page only talks to this, so it runs the same against real boxes, the virtual rig or
// a scripted stand-in in the tests.
//
// Threads: every call comes from the GUI thread, except scan(), which runs on the
// discovery worker (DiscoveryRunner below). The GUI thread never calls into a discovery while a scan runs, except
// memoryModules and memoryModuleLeds, which touch no state that scan() touches.
#include "core/lightproject.h"

#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>


namespace lw {

struct DiscoveryScan {
    // present[n][f]: controller number n answered in family f (0..4).
    std::array<std::array<bool, 5>, MAX_CONTROLLER_BOXES> present{};
    bool keyboard = false;
    QStringList notPermitted; // devices present but not openable, one line each
};

class ControllerDiscovery {
public:
    virtual ~ControllerDiscovery() = default;
    // Runs discovery: opens and probes every controller number (stopping at a number that
    // answers in two families) and looks for the keyboard.
    virtual DiscoveryScan scan() = 0;
    // Asks the memory lighting service for modules (the initialisation code is passed on);
    // the number of modules found.
    virtual int memoryModules(int code) = 0;
    // The LED count of each module the last memoryModules call found, in module order.
    virtual QVector<int> memoryModuleLeds() const { return {}; }
    // The emulated rig, for working without hardware.
    virtual bool virtualRigActive() const = 0;
    virtual bool enableVirtualRig() = 0;
    // Back to the USB stack from the virtual rig; true when the real hardware is in use.
    virtual bool enableRealHardware() { return !virtualRigActive(); }
};

// Runs scans on a worker thread of its own, one at a time, so that opening and probing
// boxes never stalls the window (nor playback, which does not wait for the window).
// request() starts a scan, or, while one runs, asks for one more after it: the requests
// that come during a scan are served by one scan that starts after they came. Each result
// reaches the GUI thread as finished(), in order.
//
// Threads: request(), wait() and busy() on the GUI thread (the runner's own); scan() on the
// worker. Both sides are woken by named slots without arguments; the result passes under
// resultLock_, which ThreadSanitizer sees (it cannot see the locks of Qt's event queue).
class DiscoveryWorker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::function<void()> job; // set before the worker's thread starts
public slots:
    void run() { job(); }
};

class DiscoveryRunner : public QObject {
    Q_OBJECT
public:
    explicit DiscoveryRunner(ControllerDiscovery& discovery, QObject* parent = nullptr);
    ~DiscoveryRunner() override; // waits for a scan under way

    void request();
    // A scan is under way or asked for.
    bool busy() const { return running_; }
    // Waits for the scans asked for so far, delivering each result (finished()) before it
    // returns; at most ms in all (false when a scan still runs then: its result comes
    // through finished() as usual). For start-up, before the window shows, and for tests.
    static constexpr int WAIT_MS = 3000;
    bool wait(int ms = WAIT_MS);

signals:
    void finished(const lw::DiscoveryScan& scan);

private slots:
    void deliver(); // GUI thread: hands on a result that is ready

private:
    void start();
    void scanNow(); // the worker
    ControllerDiscovery& discovery_;
    QThread thread_;
    DiscoveryWorker* worker_; // lives on thread_
    bool running_ = false;
    bool again_ = false;
    std::mutex resultLock_;
    std::condition_variable resultReady_;
    std::optional<DiscoveryScan> result_;
};

// The adapter over the program's device code (registry, discovery, virtual rig).
std::unique_ptr<ControllerDiscovery> makeDeviceDiscovery();


// How the page tells the user to fix a refused device.
QString permissionFixCommand();

} // namespace lw

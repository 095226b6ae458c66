/*
 * Links the configuration page to the device layer and runs its scans away from the GUI thread.
 * DeviceDiscovery, reached only through makeDeviceDiscovery, reads presence per controller number
 * and family from the device registry, asks the memory lighting service for modules, and swaps the
 * registry's transport between the virtual rig and the system transport. DiscoveryRunner owns a
 * QThread hosting a DiscoveryWorker whose job calls scanNow. The worker stores each result under
 * resultLock_, wakes wait() and queues deliver on the runner's thread, where finished is emitted.
 * wait lets the GUI thread call deliver itself, and the swap in deliver makes sure each result is
 * emitted once.
 */
#include "layout/controllerdiscovery.h"

#include "devices/deviceregistry.h"
#include "devices/discovery.h"
#include "devices/memorylighting.h"
#include "devices/virtualrig.h"

#include <QDebug>

#include <chrono>

namespace lw {

namespace {

class DeviceDiscovery : public ControllerDiscovery {
public:
    DiscoveryScan scan() override {
        DeviceRegistry& registry = DeviceRegistry::instance();
        // The keyboard has no port of its own on the page: it is always looked for, so that
        // the page can offer it.
        const DiscoveryResult found = discoverBoxes(registry, true);
        DiscoveryScan scan;
        // With a repeated number, rows are read up to and including it and later rows stay false;
        // for example, repeatedBox 3 fills rows 0..3 only.
        const int last = found.repeated ? found.repeatedBox : MAX_CONTROLLER_BOXES - 1;
        for (int n = 0; n <= last && n < MAX_CONTROLLER_BOXES; ++n)
            for (int f = 0; f < 5; ++f)
                scan.present[n][f] = registry.connected(f, n);
        scan.keyboard = found.keyboardPresent;
        scan.notPermitted = found.notPermitted;
        return scan;
    }

    // The page's own module table; the virtual rig, when in use, brings simulated modules.
    int memoryModules(int code) override {
        MemoryLighting& lighting = MemoryLighting::instance();
        auto* rig = dynamic_cast<VirtualRig*>(&DeviceRegistry::instance().transport());
        // The rig's module spec is set before initialise, so the rig's modules are the ones
        // initialise sees.
        lighting.setSimulatedModules(rig ? rig->memorySpec() : QString());
        const bool found = lighting.initialise(code, memory_);
        // The same mutex guards memoryModuleLeds, so the count and the LED list cannot be read
        // half-updated.
        std::lock_guard<std::mutex> lock(memory_.mutex);
        // A failed initialise publishes and returns 0 modules.
        const int modules = found ? memory_.moduleCount : 0;
        lighting.publishModules(modules);
        return modules;
    }

    QVector<int> memoryModuleLeds() const override {
        std::lock_guard<std::mutex> lock(memory_.mutex);
        QVector<int> leds;
        for (int m = 0; m < memory_.moduleCount; ++m) leds.append(memory_.modules[m].ledCount);
        return leds;
    }

    // The rig may also have been chosen at start-up.
    bool virtualRigActive() const override {
        return dynamic_cast<VirtualRig*>(&DeviceRegistry::instance().transport()) != nullptr;
    }

    bool enableVirtualRig() override {
        // When the rig is already the transport, no new rig is built, so its state is kept;
        // enableRealHardware skips the swap in the same way.
        if (virtualRigActive()) return true;
        DeviceRegistry::instance().setTransport(std::make_unique<VirtualRig>(VirtualRig::defaultBoxes()));
        qDebug() << "ControllerDiscovery: switched to the virtual rig";
        return true;
    }

    bool enableRealHardware() override {
        if (!virtualRigActive()) return true;
        DeviceRegistry::instance().setTransport(makeSystemTransport());
        qDebug() << "ControllerDiscovery: switched to the real hardware";
        return true;
    }

private:
    mutable MemoryModuleTable memory_;
};

} // namespace

DiscoveryRunner::DiscoveryRunner(ControllerDiscovery& discovery, QObject* parent)
    : QObject(parent), discovery_(discovery), worker_(new DiscoveryWorker) {
    thread_.setObjectName(QStringLiteral("discovery"));
    // The job is set before the worker moves and the thread starts, so the worker thread never
    // sees it unset.
    worker_->job = [this] { scanNow(); };
    worker_->moveToThread(&thread_);
    // The worker is deleted through its own thread's event loop once that thread finishes.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

DiscoveryRunner::~DiscoveryRunner() {
    thread_.quit(); // a scan under way ends first; one only asked for is not started
    thread_.wait();
}

void DiscoveryRunner::request() {
    // While a scan runs, any number of requests collapse into one flag and so into one later scan.
    if (running_) {
        again_ = true;
        return;
    }
    start();
}

void DiscoveryRunner::start() {
    // The flag is cleared here because this scan starts after every request that set it.
    running_ = true;
    again_ = false;
    QMetaObject::invokeMethod(worker_, "run", Qt::QueuedConnection);
}

void DiscoveryRunner::scanNow() {
    DiscoveryScan scan = discovery_.scan();
    {
        std::lock_guard<std::mutex> lock(resultLock_);
        result_ = std::move(scan);
    }
    resultReady_.notify_all();
    // deliver is queued to the runner's own thread, not run on the worker.
    QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
}

void DiscoveryRunner::deliver() {
    std::optional<DiscoveryScan> scan;
    {
        std::lock_guard<std::mutex> lock(resultLock_);
        // Swapping empties result_, so whichever of wait() and the queued deliver comes second
        // finds nothing and returns.
        scan.swap(result_);
    }
    if (!scan) return; // already handed on by wait()
    // The next scan starts before the emit, so running_ stays true and a wait() loop goes on to
    // wait for that scan as well.
    if (again_)
        start(); // the next scan runs while this result is shown
    else
        running_ = false;
    emit finished(*scan);
}

bool DiscoveryRunner::wait(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // All scans share one deadline. Example: two requests give two scans; the first deliver starts
    // the second, the loop waits again, and the second deliver clears running_, so wait returns
    // true.
    while (running_) {
        {
            std::unique_lock<std::mutex> lock(resultLock_);
            // The predicate also catches a result stored before the wait began, and it ignores
            // spurious wake-ups.
            if (!resultReady_.wait_until(lock, deadline, [this] { return result_.has_value(); })) {
                qWarning() << "DiscoveryRunner: a scan still runs after" << ms << "ms; its result comes later";
                return false;
            }
        }
        deliver();
    }
    return true;
}

std::unique_ptr<ControllerDiscovery> makeDeviceDiscovery() {
    return std::make_unique<DeviceDiscovery>();
}

// The commands of the README's "udev rules" section, run from the source folder.
QString permissionFixCommand() {
    return QStringLiteral("the udev rule install command in the README "
                          "(sudo install -m 644 devices/udev/70-lumaweave.rules /etc/udev/rules.d/ ; "
                          "sudo udevadm control --reload-rules)");
}

} // namespace lw

#pragma once
// The virtual rig: controller boxes and a keyboard emulated inside the program, for people
// without hardware and for end-to-end tests. It is a transport like the system one: the
// boxes answer probes and take frame, select and keyboard reports, so discovery, the
// senders and the live preview run exactly as with real boxes.
//
// Threads: a box's handle is used under the registry's output lock of that box; the
// counters and the last report of every port are also read by other threads (tests, the
// benchmark), so each emulated box guards its state with a mutex of its own. Nothing is
// allocated per report unless capture is switched on. For tests that watch the boxes of
// another process, the environment variable LW_RIG_RECORD names a file that every box appends
// a line to for each report it takes (see virtualrig.cpp).
#include "devices/devicetransport.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace lw {

struct VirtualBoxSpec {
    int family; // 1, 3 or 4: the families discovery can find
    int box;    // 0..15
};

class VirtualRig : public DeviceTransport {
public:
    explicit VirtualRig(std::vector<VirtualBoxSpec> boxes, bool keyboard = true);
    ~VirtualRig() override;

    // One box of family 1 (box 0) and one of family 4 (box 1), and the keyboard.
    static std::vector<VirtualBoxSpec> defaultBoxes();
    // "default", or a comma-separated list of family:box (families 1, 3, 4; boxes 0..15)
    // with an optional "kb" for the keyboard, e.g. "1:0,4:1,3:2,kb". False with a message
    // for anything else.
    static bool parseSpec(const QString& spec, std::vector<VirtualBoxSpec>* boxes, bool* keyboard,
                          QString* error);

    // The memory modules the simulated lighting service shows while this rig is in use: a
    // list of LED counts ("5,8": a 5-LED and an 8-LED module; "0": none). The setting
    // "/VirtualMemory" in Fanpositionini.ini, when present, takes the place of the default.
    static constexpr const char* DEFAULT_MEMORY = "5,8";
    static constexpr const char* MEMORY_KEY = "/VirtualMemory";
    QString memorySpec() const;
    void setMemorySpec(const QString& spec) { memorySpec_ = spec; }

    const char* name() const override { return "virtual rig"; }
    OpenResult openHid(uint16_t vendor, uint16_t product) override;
    OpenResult openUsb(uint16_t vendor, uint16_t product, int claimInterface) override;

    struct Stats {
        long opens = 0;
        long probes = 0;      // probe reports taken
        long reports = 0;     // frame and select reports (or transfers) taken
        long reads = 0;       // replies handed out
        long openHandles = 0; // handles opened and not yet closed
        bool unplugged = false;
        bool refused = false; // present, but opening is not permitted
    };
    Stats stats(int family, int box) const; // zeros for a box not in the rig
    Stats keyboardStats() const;
    // The last report (or transfer) taken for a port, report k of a frame (family 1: 0 or 1).
    QByteArray lastReport(int family, int box, int port, int k = 0) const;
    // Every report a box took from now on, in order (allocates; tests only).
    void setCapture(int family, int box, bool on);
    QList<QByteArray> captured(int family, int box) const;
    // When each captured report was taken (steady clock, ns), in the same order.
    QList<qint64> capturedTimes(int family, int box) const;
    QList<QByteArray> keyboardCaptured() const;
    void setKeyboardCapture(bool on);
    // From now on writes and reads fail, as on a box that was pulled out.
    void unplug(int family, int box);
    // The box is plugged in again: it can be opened anew, while handles opened before stay
    // dead, as the kernel's do.
    void replug(int family, int box);
    bool present(uint16_t vendor, uint16_t product, bool hid) override;
    // How long opening a device takes, as with a real box whose driver binds and answers
    // slowly (0 by default). Any thread.
    void setOpenDelay(int ms) { openDelayMs_.store(ms, std::memory_order_relaxed); }
    // From now on the box is present but may not be opened, as without the udev rules.
    void refuse(int family, int box);

    struct Box; // an emulated device's state, shared with its handles

private:
    std::shared_ptr<Box> find(int family, int box) const;
    void openingTakes() const; // the open delay, for a device that is there
    std::vector<std::shared_ptr<Box>> boxes_;
    std::shared_ptr<Box> keyboard_;
    QString memorySpec_; // GUI thread; empty: the setting or the default
    std::atomic<int> openDelayMs_{0};
};

} // namespace lw

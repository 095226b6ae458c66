/*
 * Emulates boxes and the keyboard in memory behind the same transport interface as the system
 * transport. openHid hands out handles for the FAMILY_36 and FAMILY_180 boxes, which use write and
 * read, and openUsb hands them out for FAMILY_API boxes and the keyboard, which use control and
 * interrupt transfers. Each Box keeps its counters, the last report of each port, an optional
 * capture log and a pending reply under its own mutex, which every handle call and every query
 * takes. Tests steer the rig by refusing, unplugging and replugging boxes. With LW_RIG_RECORD set,
 * each report taken is also appended to a file.
 */
#include "devices/virtualrig.h"

#include "devices/keyboard.h"
#include "devices/reports.h"
#include "core/lightproject.h"
#include "core/appglobals.h"

#include <QSettings>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>

namespace lw {

namespace {
constexpr int LIBUSB_NO_DEVICE = -4; // what libusb returns for a device that is gone
constexpr int LIBUSB_PIPE = -9;      // a request the device does not take
// The size of a HID box's reply; read copies at most this many bytes.
constexpr size_t INPUT_REPORT = 64;
} // namespace

namespace {
// The test hook LW_RIG_RECORD: the name of a file to which every emulated box appends one
// line per report it takes, "<steady clock ns> <family> <box> <first 16 bytes in hex>", so
// that a test can watch the boxes of another process (the player, a whole editor). Opened
// once, appended with one write() per line, which keeps the lines of several threads and
// processes whole. Off (-1) unless the variable is set.
int recordFile() {
    // The static is set once, on the first call, so the variable is read once per process. A
    // failed open also gives -1 and leaves recording off.
    static const int fd = [] {
        const QByteArray path = qgetenv("LW_RIG_RECORD");
        return path.isEmpty() ? -1 : ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }();
    return fd;
}

void recordToFile(int family, int box, const uint8_t* data, size_t length) {
    const int fd = recordFile();
    if (fd < 0) return;
    char line[96];
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    // The hex dump covers at most 16 bytes. A byte is added only while its two digits plus the
    // newline still fit in the 96-byte line, so a dump is cut short rather than overflowing.
    int n = std::snprintf(line, sizeof line, "%lld %d %d ", ns, family, box);
    for (size_t i = 0; i < 16 && i < length && n + 3 < int(sizeof line); ++i)
        n += std::snprintf(line + n, sizeof line - size_t(n), "%02x", data[i]);
    line[n++] = '\n';
    if (::write(fd, line, size_t(n)) != n) return; // a test hook: a short write shows as a missing line
}
} // namespace

struct VirtualRig::Box {
    int family = 0; // -1 for the keyboard
    int box = 0;
    mutable std::mutex lock;
    Stats stats;
    // Set by each report a HID handle accepts and cleared by the read that returns it, by openHid
    // and by a replug, so a new handle never reads a reply left over from before it was opened.
    bool replyPending = false;
    uint8_t reply[INPUT_REPORT] = {};
    // The last report of each port; k picks one of two reports of a FAMILY_36 port (data[6] - 1)
    // and is 0 for other families.
    uint8_t last[PORTS_PER_BOX][2][API_TRANSFER] = {};
    size_t lastSize[PORTS_PER_BOX][2] = {};
    bool capture = false;
    QList<QByteArray> log;
    QList<qint64> logTimes;
    int generation = 0; // counts replugs; a handle works only in the generation it was opened in

    // Each report goes to the record file whatever capture says; it goes into the log, with its
    // steady-clock time, only while capture is on.
    void record(const uint8_t* data, size_t length) {
        recordToFile(family, box, data, length);
        if (!capture) return;
        log.append(QByteArray(reinterpret_cast<const char*>(data), int(length)));
        logTimes.append(std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    }

    // A box's product id is its family's base plus its box number, so box 2 of FAMILY_180 answers
    // PID_BASE_180 + 2. The keyboard (family -1) falls to the default.
    uint16_t productId() const {
        switch (family) {
        case FAMILY_36:
            return uint16_t(PID_BASE_36 + box);
        case FAMILY_180:
            return uint16_t(PID_BASE_180 + box);
        case FAMILY_API:
            return uint16_t(PID_BASE_API + box);
        default:
            return KEYBOARD_PRODUCT_ID;
        }
    }
    // A port outside 0..PORTS_PER_BOX-1 or a k other than 0 or 1 is ignored, so such a report is
    // counted but not kept. Data longer than API_TRANSFER is cut to that size.
    void keep(int port, int k, const uint8_t* data, size_t size) {
        if (port < 0 || port >= PORTS_PER_BOX || k < 0 || k > 1) return;
        size = std::min(size, API_TRANSFER);
        std::memcpy(last[port][k], data, size);
        lastSize[port][k] = size;
    }
};

namespace {

// The handle a program gets for an emulated box.
class VirtualHandle : public DeviceHandle {
public:
    // The caller holds the box's lock. The generation at open is captured here, so a later replug
    // makes this handle fail.
    explicit VirtualHandle(std::shared_ptr<VirtualRig::Box> box) : b_(std::move(box)), generation_(b_->generation) {
        ++b_->stats.opens; // the caller holds the box's lock
        ++b_->stats.openHandles;
    }
    // The destructor takes the box's lock itself, so a thread holding that lock must not destroy a
    // handle of the box, because std::mutex is not recursive.
    ~VirtualHandle() override {
        std::lock_guard<std::mutex> lock(b_->lock);
        --b_->stats.openHandles;
    }

    // Only HID boxes take writes. Bytes 1 and 2 choose the kind: FE 33 is a probe, answered with
    // the family and box; 32 52, with at least 8 bytes, is a frame report for port data[3] - 1,
    // answered with bytes 1 to 4. A write is recorded before it is checked, so a rejected one
    // still shows in the record and the log.
    int write(const uint8_t* data, size_t length) override {
        VirtualRig::Box& b = *b_;
        std::lock_guard<std::mutex> lock(b.lock);
        if (gone(b)) return -1;
        if (b.family != FAMILY_36 && b.family != FAMILY_180) return -1;
        b.record(data, size_t(length));
        if (length >= 3 && data[1] == 0xFE && data[2] == 0x33) {
            ++b.stats.probes;
            std::memset(b.reply, 0, sizeof b.reply);
            b.reply[0] = 0xFE;
            b.reply[1] = 0x33;
            b.reply[2] = uint8_t(b.family);
            b.reply[3] = uint8_t(b.box);
        } else if (length >= 8 && data[1] == 0x32 && data[2] == 0x52) {
            ++b.stats.reports;
            const int k = b.family == FAMILY_36 ? data[6] - 1 : 0;
            b.keep(data[3] - 1, k, data, length);
            std::memset(b.reply, 0, sizeof b.reply);
            std::memcpy(b.reply, data + 1, 4);
        } else {
            return -1; // not a report the box knows
        }
        b.replyPending = true; // the box answers every report it takes
        return int(length);
    }

    // The time-out is ignored: with no reply pending, read returns 0 at once instead of waiting.
    // Each reply can be read once.
    int read(uint8_t* data, size_t length, int) override {
        VirtualRig::Box& b = *b_;
        std::lock_guard<std::mutex> lock(b.lock);
        if (gone(b)) return -1;
        if (!b.replyPending) return 0; // time-out
        b.replyPending = false;
        ++b.stats.reads;
        const size_t n = std::min(length, INPUT_REPORT);
        std::memcpy(data, b.reply, n);
        return int(n);
    }

    // Only a FAMILY_API box takes a control transfer, and only with the exact request constants
    // and a full API_TRANSFER buffer that starts 32 52; anything else gets LIBUSB_PIPE and is not
    // recorded. The port is data[2] - 1, and the length is returned as libusb's byte count.
    int controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t, uint8_t* data,
                        uint16_t length, unsigned) override {
        VirtualRig::Box& b = *b_;
        std::lock_guard<std::mutex> lock(b.lock);
        if (gone(b)) return LIBUSB_NO_DEVICE;
        if (b.family != FAMILY_API || requestType != API_REQUEST_TYPE || request != API_REQUEST ||
            value != API_VALUE || length != API_TRANSFER || data[0] != 0x32 || data[1] != 0x52)
            return LIBUSB_PIPE;
        b.record(data, size_t(length));
        ++b.stats.reports;
        b.keep(data[2] - 1, 0, data, length);
        return length;
    }

    // Only the keyboard takes interrupt transfers: exactly KEYBOARD_REPORT bytes to
    // KEYBOARD_ENDPOINT_OUT. Each report is kept in slot 0 of port 0, so only the newest keyboard
    // report remains.
    int interruptOut(uint8_t endpoint, uint8_t* data, int length, unsigned) override {
        VirtualRig::Box& b = *b_;
        std::lock_guard<std::mutex> lock(b.lock);
        if (gone(b)) return LIBUSB_NO_DEVICE;
        if (b.family != -1 || endpoint != KEYBOARD_ENDPOINT_OUT || length != int(KEYBOARD_REPORT))
            return LIBUSB_PIPE;
        b.record(data, size_t(length));
        ++b.stats.reports;
        b.keep(0, 0, data, size_t(length));
        return length;
    }

private:
    // A handle opened before a replug stays gone even after the box is plugged back in.
    bool gone(const VirtualRig::Box& b) const { return b.stats.unplugged || b.generation != generation_; }
    std::shared_ptr<VirtualRig::Box> b_;
    const int generation_;
};

} // namespace

// Boxes are kept in the order given. Duplicates are not merged, and find returns the first one.
VirtualRig::VirtualRig(std::vector<VirtualBoxSpec> boxes, bool keyboard) {
    for (const VirtualBoxSpec& s : boxes) {
        auto b = std::make_shared<Box>();
        b->family = s.family;
        b->box = s.box;
        boxes_.push_back(std::move(b));
    }
    if (keyboard) {
        keyboard_ = std::make_shared<Box>();
        keyboard_->family = -1;
        keyboard_->box = KEYBOARD_BOX;
    }
}

VirtualRig::~VirtualRig() = default;

std::vector<VirtualBoxSpec> VirtualRig::defaultBoxes() {
    return {{FAMILY_36, 0}, {FAMILY_180, 1}};
}

// An empty spec, "default", "1" or "true" gives the default boxes plus the keyboard. Otherwise the
// spec is a comma-separated list of "kb" and family:box items, and empty items are skipped, so "
// kb ,," gives the keyboard and no boxes.
bool VirtualRig::parseSpec(const QString& spec, std::vector<VirtualBoxSpec>* boxes, bool* keyboard,
                           QString* error) {
    boxes->clear();
    *keyboard = false;
    const QString text = spec.trimmed();
    if (text.isEmpty() || text == QLatin1String("default") || text == QLatin1String("1") ||
        text == QLatin1String("true")) {
        *boxes = defaultBoxes();
        *keyboard = true;
        return true;
    }
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        if (item == QLatin1String("kb")) {
            *keyboard = true;
            continue;
        }
        const QStringList fb = item.split(QLatin1Char(':'));
        bool okFamily = false, okBox = false;
        // Only an item with exactly two fields is parsed; a field toInt cannot read leaves its ok
        // flag false, and the whole spec is rejected.
        const int family = fb.size() == 2 ? fb[0].toInt(&okFamily) : -1;
        const int box = fb.size() == 2 ? fb[1].toInt(&okBox) : -1;
        if (!okFamily || !okBox || (family != FAMILY_36 && family != FAMILY_API && family != FAMILY_180) ||
            box < 0 || box >= BOX_NUMBERS) {
            if (error)
                *error = QStringLiteral(
                             "virtual rig: \"%1\" is not family:box with family 1, 3 or 4 and box 0..15")
                             .arg(item);
            boxes->clear();
            return false;
        }
        boxes->push_back({family, box});
    }
    return true;
}

// The delay runs before the box's lock is taken, so queries and other handles of the box are not
// held up while an open takes its time.
void VirtualRig::openingTakes() const {
    if (const int delay = openDelayMs_.load(std::memory_order_relaxed))
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
}

std::shared_ptr<VirtualRig::Box> VirtualRig::find(int family, int box) const {
    for (const auto& b : boxes_)
        if (b->family == family && b->box == box) return b;
    return nullptr;
}

// An unplugged box returns the default result, with no where, as if absent. A refused box gives
// NotPermitted with its where. A reply still pending from before is dropped.
OpenResult VirtualRig::openHid(uint16_t vendor, uint16_t product) {
    OpenResult r;
    if (vendor != BOX_VENDOR_ID) return r;
    for (const auto& b : boxes_) {
        if ((b->family != FAMILY_36 && b->family != FAMILY_180) || b->productId() != product) continue;
        openingTakes();
        std::lock_guard<std::mutex> lock(b->lock);
        if (b->stats.unplugged) return r;
        r.where = QStringLiteral("virtual %1:%2").arg(b->family).arg(b->box);
        if (b->stats.refused) {
            r.status = OpenStatus::NotPermitted;
            return r;
        }
        b->replyPending = false;
        r.handle = std::make_unique<VirtualHandle>(b);
        r.status = OpenStatus::Opened;
        return r;
    }
    return r;
}

// The keyboard is found only when the rig was built with one; FAMILY_API boxes are found by
// product id minus PID_BASE_API. The interface to claim is ignored.
OpenResult VirtualRig::openUsb(uint16_t vendor, uint16_t product, int) {
    OpenResult r;
    std::shared_ptr<Box> b;
    if (vendor == KEYBOARD_VENDOR_ID && product == KEYBOARD_PRODUCT_ID && keyboard_)
        b = keyboard_;
    else if (vendor == BOX_VENDOR_ID && product >= PID_BASE_API && product < PID_BASE_API + BOX_NUMBERS)
        b = find(FAMILY_API, product - PID_BASE_API);
    if (!b) return r;
    openingTakes();
    std::lock_guard<std::mutex> lock(b->lock);
    if (b->stats.unplugged) return r;
    r.where = b->family < 0 ? QStringLiteral("virtual keyboard")
                            : QStringLiteral("virtual %1:%2").arg(b->family).arg(b->box);
    if (b->stats.refused) {
        r.status = OpenStatus::NotPermitted;
        return r;
    }
    r.handle = std::make_unique<VirtualHandle>(b);
    r.status = OpenStatus::Opened;
    return r;
}

// Returns a copy taken under the lock; an unknown box gives default Stats. The keyboard is not
// among the boxes, so it has keyboardStats.
VirtualRig::Stats VirtualRig::stats(int family, int box) const {
    const auto b = find(family, box);
    if (!b) return Stats();
    std::lock_guard<std::mutex> lock(b->lock);
    return b->stats;
}

VirtualRig::Stats VirtualRig::keyboardStats() const {
    if (!keyboard_) return Stats();
    std::lock_guard<std::mutex> lock(keyboard_->lock);
    return keyboard_->stats;
}

QByteArray VirtualRig::lastReport(int family, int box, int port, int k) const {
    const auto b = find(family, box);
    if (!b || port < 0 || port >= PORTS_PER_BOX || k < 0 || k > 1) return QByteArray();
    std::lock_guard<std::mutex> lock(b->lock);
    return QByteArray(reinterpret_cast<const char*>(b->last[port][k]), int(b->lastSize[port][k]));
}

// The log is cleared whether capture is turned on or off, so turning it on starts an empty log.
void VirtualRig::setCapture(int family, int box, bool on) {
    if (const auto b = find(family, box)) {
        std::lock_guard<std::mutex> lock(b->lock);
        b->capture = on;
        b->log.clear();
        b->logTimes.clear();
    }
}

QList<QByteArray> VirtualRig::captured(int family, int box) const {
    const auto b = find(family, box);
    if (!b) return {};
    std::lock_guard<std::mutex> lock(b->lock);
    return b->log;
}

QList<qint64> VirtualRig::capturedTimes(int family, int box) const {
    const auto b = find(family, box);
    if (!b) return {};
    std::lock_guard<std::mutex> lock(b->lock);
    return b->logTimes;
}

void VirtualRig::setKeyboardCapture(bool on) {
    if (!keyboard_) return;
    std::lock_guard<std::mutex> lock(keyboard_->lock);
    keyboard_->capture = on;
    keyboard_->log.clear();
    keyboard_->logTimes.clear();
}

QList<QByteArray> VirtualRig::keyboardCaptured() const {
    if (!keyboard_) return {};
    std::lock_guard<std::mutex> lock(keyboard_->lock);
    return keyboard_->log;
}

// Refusal is never lifted and affects only later opens; handles already open keep working.
void VirtualRig::refuse(int family, int box) {
    if (const auto b = find(family, box)) {
        std::lock_guard<std::mutex> lock(b->lock);
        b->stats.refused = true;
    }
}

// Every call of an open handle fails at once and opens report the box absent. The generation stays
// the same until replug.
void VirtualRig::unplug(int family, int box) {
    if (const auto b = find(family, box)) {
        std::lock_guard<std::mutex> lock(b->lock);
        b->stats.unplugged = true;
    }
}

// The generation is bumped so that handles from before the unplug stay gone, while new opens
// succeed.
void VirtualRig::replug(int family, int box) {
    if (const auto b = find(family, box)) {
        std::lock_guard<std::mutex> lock(b->lock);
        b->stats.unplugged = false;
        ++b->generation;
        b->replyPending = false;
    }
}

// The transport kind must match: a FAMILY_API box is found only with hid false and the others only
// with hid true. When several boxes match, the last one wins.
bool VirtualRig::present(uint16_t vendor, uint16_t product, bool hid) {
    std::shared_ptr<Box> b;
    if (vendor == KEYBOARD_VENDOR_ID && product == KEYBOARD_PRODUCT_ID && !hid)
        b = keyboard_;
    else if (vendor == BOX_VENDOR_ID)
        for (const auto& candidate : boxes_)
            if (candidate->productId() == product && (candidate->family != FAMILY_API) == hid) b = candidate;
    if (!b) return false;
    std::lock_guard<std::mutex> lock(b->lock);
    return !b->stats.unplugged;
}

// An explicitly set memorySpec_ wins. Otherwise the key is read afresh from the ini file on each
// call, and DEFAULT_MEMORY is used when it is empty.
QString VirtualRig::memorySpec() const {
    if (!memorySpec_.isEmpty()) return memorySpec_;
    const QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
    const QString stored = ini.value(QLatin1String(MEMORY_KEY)).toString().trimmed();
    return stored.isEmpty() ? QString::fromLatin1(DEFAULT_MEMORY) : stored;
}

} // namespace lw

/*
 * Turns udev events into device paths and reacts to them. HotplugMonitor watches the hidraw and
 * usb subsystems and builds a path for each device of interest; the second '#' field of that path
 * is VID_xxxx&PID_yyyy. It remembers each path by sysfs path and emits arrived or removed with it.
 * HotplugHandler matches such a path against each box family's product-id range through the check
 * functions and marks the matched box number stale in the registry. It then asks for a rediscovery
 * on arrival, or emits a change notice on removal.
 */
#include "devices/hotplug.h"

#include "devices/deviceregistry.h"
#include "devices/reports.h"

#include <QDebug>
#include <QSocketNotifier>

#include <libudev.h>

namespace lw {

namespace {

// Appended as the last '#' field of the paths that interfacePath builds; recognise never reads it.
const char* const HID_CLASS_GUID = "{4d1e55b2-f16f-11cf-88cb-001111000030}";
const char* const USB_DEVICE_GUID = "{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

// Writes both ids in upper-case hex, zero-padded to four digits: vendor 0x264A and product 0x2262
// give "VID_264A&PID_2262".
QString idPart(uint16_t vendor, uint16_t product) {
    return QStringLiteral("VID_%1&PID_%2")
        .arg(QString::number(vendor, 16).rightJustified(4, QLatin1Char('0')).toUpper())
        .arg(QString::number(product, 16).rightJustified(4, QLatin1Char('0')).toUpper());
}

// Chooses only the wording of the log line and whether the box is numbered from 1 or from 0 in it;
// the returned number is n in every case.
enum class Naming { PlusFromOne, KestrinFromZero, TrioFromZero, ApiFromZero };

// Returns the first n in 0..BOX_NUMBERS-1 for which idPart(BOX_VENDOR_ID, base+n) equals the
// path's second '#' field exactly, else -1; a product id of base+2 gives 2. A path without '#'
// gives -1, and so does a field that carries an "&MI_" suffix.
int recognise(const QString& path, uint16_t base, Naming naming) {
    const QStringList parts = path.split(QLatin1Char('#'));
    if (parts.size() < 2) return -1;
    for (int n = 0; n < BOX_NUMBERS; ++n) {
        if (parts[1] != idPart(BOX_VENDOR_ID, uint16_t(base + n))) continue;
        switch (naming) {
        case Naming::PlusFromOne:
            qDebug().noquote() << QStringLiteral("Orbix Plus Controller No.%1").arg(n + 1);
            break;
        case Naming::KestrinFromZero:
            qDebug().noquote() << QStringLiteral("Kestrin No.%1").arg(n);
            break;
        case Naming::TrioFromZero:
            qDebug().noquote() << QStringLiteral("Orbix Trio No.%1").arg(n);
            break;
        case Naming::ApiFromZero:
            qDebug().noquote() << QStringLiteral("API Controller No.%1").arg(n);
            break;
        }
        return n;
    }
    return -1;
}

} // namespace

// Each public check binds one family's product-id base to a naming. The Plus, Orbix and Quad
// checks share the wording that numbers from one.
int checkUSBPlusPID(const QString& path) {
    return recognise(path, PID_BASE_PLUS, Naming::PlusFromOne);
}
int checkUSBOrbixPID(const QString& path) {
    return recognise(path, PID_BASE_ORBIX, Naming::PlusFromOne);
}
int checkUSB_KestrinPID(const QString& path) {
    return recognise(path, PID_BASE_TEMP, Naming::KestrinFromZero);
}
int checkUSB_OrbixQuadPID(const QString& path) {
    return recognise(path, PID_BASE_180, Naming::PlusFromOne);
}
int checkUSB_OrbixTrioPID(const QString& path) {
    return recognise(path, PID_BASE_36, Naming::TrioFromZero);
}
int checkUSB_ApiPID(const QString& path) {
    return recognise(path, PID_BASE_API, Naming::ApiFromZero);
}

// ---- HotplugHandler ----------------------------------------------------------------------

void HotplugHandler::deviceArrival(const QString& path) {
    qDebug().noquote() << "device arrival" << path;
    // These two checks only log: a match here marks no box stale and asks for no rediscovery.
    if (checkUSBPlusPID(path) == -1) checkUSBOrbixPID(path); // recognised, nothing to do
    bool rediscover = false;
    // The box that came is opened anew by the rediscovery; the others keep their handles.
    auto arrived = [&rediscover](int box, const char* word) {
        if (box < 0) return;
        qDebug() << word;
        // Discovery reads the stale mark before it keeps a handle, so the box that arrived is
        // closed and opened again rather than kept.
        DeviceRegistry::instance().markBoxStale(box);
        rediscover = true;
    };
    arrived(checkUSB_OrbixTrioPID(path), "triobox");
    arrived(checkUSB_KestrinPID(path), "tempbox");
    arrived(checkUSB_OrbixQuadPID(path), "quadbox");
    arrived(checkUSB_ApiPID(path), "apibox");
    // The signal is emitted once, however many of the four families matched.
    if (rediscover) emit rediscoveryRequested();
}

void HotplugHandler::deviceRemoval(const QString& path) {
    qDebug().noquote() << "device removal" << path;
    int box = -1;
    // Every family is checked, and every number found is marked stale, because a removed device's
    // handle can no longer carry transfers. The notice carries the first number found, in this
    // list's order.
    for (int (*check)(const QString&) : {checkUSBPlusPID, checkUSB_OrbixQuadPID, checkUSBOrbixPID,
                                         checkUSB_OrbixTrioPID, checkUSB_KestrinPID, checkUSB_ApiPID}) {
        const int n = check(path);
        if (n >= 0) DeviceRegistry::instance().markBoxStale(n); // its handle is dead now
        if (box < 0 && n >= 0) box = n;
    }
    if (box >= 0) emit deviceChangeNotice(path, box);
}

// ---- HotplugMonitor ----------------------------------------------------------------------

HotplugMonitor::HotplugMonitor(QObject* parent) : QObject(parent) {
    // On any failure in this constructor the monitor stays inert: no notifier is made, so no event
    // is ever read or emitted.
    udev_ = udev_new();
    if (!udev_) {
        qWarning() << "HotplugMonitor: no udev";
        return;
    }
    udev_monitor* m = udev_monitor_new_from_netlink(udev_, "udev");
    // Only hidraw nodes and whole USB devices pass the filter; interfacePath narrows the set
    // further.
    if (!m || udev_monitor_filter_add_match_subsystem_devtype(m, "hidraw", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(m, "usb", "usb_device") < 0 ||
        udev_monitor_enable_receiving(m) < 0) {
        qWarning() << "HotplugMonitor: cannot monitor udev events";
        if (m) udev_monitor_unref(m);
        return;
    }
    monitor_ = m;
    // Remember the devices present now, so that their removal can be named even when their
    // parents have already left sysfs.
    if (udev_enumerate* e = udev_enumerate_new(udev_)) {
        udev_enumerate_add_match_subsystem(e, "hidraw");
        udev_enumerate_add_match_subsystem(e, "usb");
        udev_enumerate_scan_devices(e);
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
            const char* syspath = udev_list_entry_get_name(entry);
            if (udev_device* d = udev_device_new_from_syspath(udev_, syspath)) {
                const QString path = interfacePath(d);
                // Keyed by syspath, the same key readEvents uses to look the path up on removal.
                if (!path.isEmpty()) known_.insert(QString::fromLocal8Bit(syspath), path);
                udev_device_unref(d);
            }
        }
        udev_enumerate_unref(e);
    }
    // The notifier fires when the monitor's socket has events waiting; readEvents drains them.
    notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &HotplugMonitor::readEvents);
    qDebug() << "HotplugMonitor: watching hidraw and usb";
}

HotplugMonitor::~HotplugMonitor() {
    // Deletes the notifier before the monitor whose descriptor it watches.
    delete notifier_;
    if (monitor_) udev_monitor_unref(monitor_);
    if (udev_) udev_unref(udev_);
}

// Builds the path for a hidraw node or a family-3 USB device. It returns an empty string for
// anything else, including devices whose ids cannot be read.
QString HotplugMonitor::interfacePath(udev_device* device) {
    const char* subsystem = udev_device_get_subsystem(device);
    if (!subsystem) return QString();
    const QString sysname = QString::fromLocal8Bit(udev_device_get_sysname(device));
    if (qstrcmp(subsystem, "hidraw") == 0) {
        udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
        const char* hidId = hid ? udev_device_get_property_value(hid, "HID_ID") : nullptr;
        if (!hidId) return QString();
        // HID_ID is bus:vendor:product, each in hex ("0003:0000264A:00002262").
        const QStringList f = QString::fromLatin1(hidId).split(QLatin1Char(':'));
        bool okV = false, okP = false;
        // Any field count other than three leaves the ok flags false, so the node is rejected.
        const uint vendor = f.size() == 3 ? f[1].toUInt(&okV, 16) : 0;
        const uint product = f.size() == 3 ? f[2].toUInt(&okP, 16) : 0;
        if (!okV || !okP || vendor > 0xFFFF || product > 0xFFFF) return QString();
        // A family 3 box is reported through its USB device alone. Its HID interface carries
        // the same ids, so one plug would otherwise ask twice for a rediscovery; and the
        // discovery, claiming that interface, unbinds the kernel's driver and removes the
        // hidraw node, which would read as the box being lost.
        if (vendor == BOX_VENDOR_ID && product >= PID_BASE_API && product < PID_BASE_API + BOX_NUMBERS)
            return QString();
        QString ids = idPart(uint16_t(vendor), uint16_t(product));
        udev_device* intf = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface");
        udev_device* usbDev = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
        const char* count = usbDev ? udev_device_get_sysattr_value(usbDev, "bNumInterfaces") : nullptr;
        const char* number = intf ? udev_device_get_sysattr_value(intf, "bInterfaceNumber") : nullptr;
        // The "&MI_" part, followed by the trimmed attribute text, is added only when the USB
        // device has more than one interface.
        if (count && number && QByteArray(count).trimmed().toInt() > 1)
            ids += QStringLiteral("&MI_%1").arg(QString::fromLatin1(number).trimmed());
        // The ':' characters in the hid parent's sysname become '_', so the instance field holds
        // no ':'.
        const QString instance =
            QString::fromLocal8Bit(udev_device_get_sysname(hid)).replace(QLatin1Char(':'), '_');
        return QStringLiteral("\\\\?\\HID#%1#%2&%3#%4")
            .arg(ids, instance, sysname, QLatin1String(HID_CLASS_GUID));
    }
    if (qstrcmp(subsystem, "usb") == 0) {
        const char* type = udev_device_get_devtype(device);
        // Accepts only whole USB devices; the usb subsystem's interface entries are skipped.
        if (!type || qstrcmp(type, "usb_device") != 0) return QString();
        uint vendor = 0, product = 0;
        bool okV = false, okP = false;
        if (const char* v = udev_device_get_sysattr_value(device, "idVendor"))
            vendor = QByteArray(v).trimmed().toUInt(&okV, 16);
        if (const char* p = udev_device_get_sysattr_value(device, "idProduct"))
            product = QByteArray(p).trimmed().toUInt(&okP, 16);
        if (!okV || !okP) {
            // A removed device has no attributes left; its uevent names it as "vvvv/pppp/rev".
            const QStringList f = QString::fromLatin1(udev_device_get_property_value(device, "PRODUCT"))
                                      .split(QLatin1Char('/'));
            vendor = f.size() >= 2 ? f[0].toUInt(&okV, 16) : 0;
            product = f.size() >= 2 ? f[1].toUInt(&okP, 16) : 0;
        }
        // Any device other than BOX_VENDOR_ID with a product id from PID_BASE_API to
        // PID_BASE_API+BOX_NUMBERS-1 gives no path.
        if (!okV || !okP || vendor != BOX_VENDOR_ID || product < PID_BASE_API ||
            product >= PID_BASE_API + BOX_NUMBERS)
            return QString();
        return QStringLiteral("\\\\?\\USB#%1#%2#%3")
            .arg(idPart(uint16_t(vendor), uint16_t(product)), sysname, QLatin1String(USB_DEVICE_GUID));
    }
    return QString();
}

void HotplugMonitor::readEvents() {
    // Reads until libudev has no event left, so a single notifier activation handles a burst of
    // events.
    while (udev_device* d = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(d);
        const QString syspath = QString::fromLocal8Bit(udev_device_get_syspath(d));
        if (action && qstrcmp(action, "add") == 0) {
            const QString path = interfacePath(d);
            if (!path.isEmpty()) {
                known_.insert(syspath, path);
                emit arrived(path);
            }
        } else if (action && qstrcmp(action, "remove") == 0) {
            // The path remembered at add or at start-up is used first. For a removed hidraw node
            // the hid parent may no longer be found, which would give no path, while a usb device
            // can still be named from its PRODUCT property.
            QString path = known_.take(syspath);
            if (path.isEmpty()) path = interfacePath(d);
            if (!path.isEmpty()) emit removed(path);
        }
        udev_device_unref(d);
    }
}

} // namespace lw

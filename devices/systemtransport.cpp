// The system transport: hidapi's hidraw backend for the HID boxes, libusb for family 3 boxes
// and the keyboard. Opened and closed on the GUI thread (discovery); a handle's transfers run
// on whichever thread holds the box's output lock.
#include "devices/devicetransport.h"

#include <QDebug>

#include <hidapi/hidapi.h>
#include <libusb-1.0/libusb.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace lw {

// The base handle fails each transfer with -1, so a backend overrides only the transfers it has: a
// hidapi handle has no control or interrupt transfers, and a libusb handle has no write or read.
int DeviceHandle::write(const uint8_t*, size_t) {
    return -1;
}
int DeviceHandle::read(uint8_t*, size_t, int) {
    return -1;
}
int DeviceHandle::controlTransfer(uint8_t, uint8_t, uint16_t, uint16_t, uint8_t*, uint16_t, unsigned) {
    return -1;
}
int DeviceHandle::interruptOut(uint8_t, uint8_t*, int, unsigned) {
    return -1;
}
// A transport that does not override present reports every device as absent.
bool DeviceTransport::present(uint16_t, uint16_t, bool) {
    return false;
}

namespace {

// Owns one hidapi device, which the destructor closes, so nothing else may close d. Write and read
// pass straight through, and hid_read_timeout returns 0 when no report arrived in time, so a
// caller tells a missing reply (0) from an error (negative).
class HidapiHandle : public DeviceHandle {
public:
    explicit HidapiHandle(hid_device* d) : d_(d) {}
    ~HidapiHandle() override { hid_close(d_); }
    int write(const uint8_t* data, size_t length) override { return hid_write(d_, data, length); }
    int read(uint8_t* data, size_t length, int timeoutMs) override {
        return hid_read_timeout(d_, data, length, timeoutMs);
    }

private:
    hid_device* d_;
};

class LibusbHandle : public DeviceHandle {
public:
    // claimed is the interface claimed at open, or negative when none was asked for; the
    // destructor releases a claimed interface before it closes the handle.
    LibusbHandle(libusb_device_handle* h, int claimed) : h_(h), claimed_(claimed) {}
    ~LibusbHandle() override {
        if (claimed_ >= 0) libusb_release_interface(h_, claimed_);
        libusb_close(h_);
    }
    int controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                        uint16_t length, unsigned timeoutMs) override {
        return libusb_control_transfer(h_, requestType, request, value, index, data, length, timeoutMs);
    }
    int interruptOut(uint8_t endpoint, uint8_t* data, int length, unsigned timeoutMs) override {
        int done = 0;
        // A negative libusb status is returned as it is, so a time-out that moved part of the data
        // still reports the error; otherwise the byte count actually sent is returned.
        const int rc = libusb_interrupt_transfer(h_, endpoint, data, length, &done, timeoutMs);
        return rc < 0 ? rc : done;
    }

private:
    libusb_device_handle* h_;
    int claimed_;
};

// Formats both ids as four lowercase hex digits, so vendor 0x1a2b with product 0x3 gives
// "1a2b:0003".
QString ids(uint16_t vendor, uint16_t product) {
    return QStringLiteral("%1:%2").arg(vendor, 4, 16, QLatin1Char('0')).arg(product, 4, 16, QLatin1Char('0'));
}

class SystemTransport : public DeviceTransport {
public:
    // A failed hid_init is only logged, and the transport is built anyway.
    SystemTransport() {
        if (hid_init() != 0) qWarning() << "SystemTransport: hid_init failed";
    }
    // libusb_exit runs only if context() created a context; hid_exit runs in every case.
    ~SystemTransport() override {
        if (usb_) libusb_exit(usb_);
        hid_exit();
    }
    const char* name() const override { return "usb"; }

    OpenResult openHid(uint16_t vendor, uint16_t product) override {
        OpenResult result;
        // Only the first enumerated device with this vendor and product is opened. Its path is
        // copied before the list is freed, because list->path lives in the list.
        hid_device_info* list = hid_enumerate(vendor, product);
        if (!list) return result; // absent
        const QByteArray path(list->path);
        hid_free_enumeration(list);
        result.where = QString::fromLocal8Bit(path);
        if (hid_device* d = hid_open_path(path.constData())) {
            result.handle = std::make_unique<HidapiHandle>(d);
            result.status = OpenStatus::Opened;
            return result;
        }
        // Tell a missing access right from other failures: try the node ourselves.
        const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        const int err = fd < 0 ? errno : 0;
        if (fd >= 0) ::close(fd);
        result.status = err == EACCES || err == EPERM ? OpenStatus::NotPermitted : OpenStatus::Failed;
        qWarning().noquote() << "openHid" << ids(vendor, product) << result.where
                             << (result.status == OpenStatus::NotPermitted ? "not permitted" : "failed")
                             << QString::fromWCharArray(hid_error(nullptr));
        return result;
    }

    OpenResult openUsb(uint16_t vendor, uint16_t product, int claimInterface) override {
        OpenResult result;
        // Without a libusb context the default OpenResult is returned, as for an absent device.
        if (!context()) return result;
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(usb_, &list);
        libusb_device* found = nullptr;
        // The first device whose descriptor matches is taken; a device whose descriptor cannot be
        // read is skipped.
        for (ssize_t i = 0; i < count && !found; ++i) {
            libusb_device_descriptor desc{};
            if (libusb_get_device_descriptor(list[i], &desc) == 0 && desc.idVendor == vendor &&
                desc.idProduct == product)
                found = list[i];
        }
        if (found) {
            result.where = QStringLiteral("usb %1-%2")
                               .arg(libusb_get_bus_number(found))
                               .arg(libusb_get_device_address(found));
            libusb_device_handle* h = nullptr;
            const int rc = libusb_open(found, &h);
            // Auto-detach is set before the claim so that a kernel driver bound to the interface
            // does not block it. A failed claim closes the handle, and LIBUSB_ERROR_ACCESS maps to
            // NotPermitted.
            if (rc == 0 && claimInterface >= 0) {
                libusb_set_auto_detach_kernel_driver(h, 1);
                const int claim = libusb_claim_interface(h, claimInterface);
                if (claim != 0) {
                    qWarning().noquote() << "openUsb" << ids(vendor, product) << "interface" << claimInterface
                                         << libusb_error_name(claim);
                    libusb_close(h);
                    h = nullptr;
                    result.status =
                        claim == LIBUSB_ERROR_ACCESS ? OpenStatus::NotPermitted : OpenStatus::Failed;
                }
            } else if (rc != 0) {
                qWarning().noquote() << "openUsb" << ids(vendor, product) << result.where
                                     << libusb_error_name(rc);
                result.status = rc == LIBUSB_ERROR_ACCESS ? OpenStatus::NotPermitted : OpenStatus::Failed;
            }
            // h is still set only when the open succeeded and any claim asked for succeeded. A
            // negative claimInterface is passed on unchanged, so the handle releases nothing.
            if (h) {
                result.handle = std::make_unique<LibusbHandle>(h, claimInterface);
                result.status = OpenStatus::Opened;
            }
        }
        // The list is freed only after found has been used, and unref 1 drops the list's own
        // references.
        if (list) libusb_free_device_list(list, 1);
        return result;
    }

    // For HID, presence means a non-empty hidapi enumeration. Otherwise the libusb list is scanned
    // as in openUsb, without opening anything.
    bool present(uint16_t vendor, uint16_t product, bool hid) override {
        if (hid) {
            hid_device_info* list = hid_enumerate(vendor, product);
            const bool found = list != nullptr;
            hid_free_enumeration(list);
            return found;
        }
        if (!context()) return false;
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(usb_, &list);
        bool found = false;
        for (ssize_t i = 0; i < count && !found; ++i) {
            libusb_device_descriptor desc{};
            found = libusb_get_device_descriptor(list[i], &desc) == 0 && desc.idVendor == vendor &&
                    desc.idProduct == product;
        }
        if (list) libusb_free_device_list(list, 1);
        return found;
    }

private:
    // One libusb context for the whole run, created at first use with log level information.
    libusb_context* context() {
        // The context is created on first use. A failed init leaves usb_ null, so the next call
        // tries again.
        if (!usb_) {
            if (libusb_init(&usb_) != 0) {
                qWarning() << "SystemTransport: libusb_init failed";
                usb_ = nullptr;
                return nullptr;
            }
            libusb_set_option(usb_, LIBUSB_OPTION_LOG_LEVEL, LIBUSB_LOG_LEVEL_INFO);
        }
        return usb_;
    }
    libusb_context* usb_ = nullptr;
};

} // namespace

std::unique_ptr<DeviceTransport> makeSystemTransport() {
    return std::make_unique<SystemTransport>();
}

} // namespace lw

#pragma once
// The seam between our output code and the USB stack. A DeviceTransport opens boxes and the
// keyboard by vendor and product id; a DeviceHandle carries reports to one of them. The
// system transport speaks hidapi (hidraw) and libusb; the virtual rig emulates boxes inside
// the program. Handles are used by one thread at a time: the device registry serialises
// every use of a box's handle.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lw {

class DeviceHandle {
public:
    virtual ~DeviceHandle() = default; // closes the device

    // A HID output report, byte 0 the report id. Bytes written, or -1.
    virtual int write(const uint8_t* data, size_t length);
    // A HID input report: bytes read, 0 when nothing came within timeoutMs, -1 on error.
    virtual int read(uint8_t* data, size_t length, int timeoutMs);
    // A USB control transfer: bytes transferred, or a negative error.
    virtual int controlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                uint8_t* data, uint16_t length, unsigned timeoutMs);
    // A USB interrupt OUT transfer: bytes transferred, or a negative error.
    virtual int interruptOut(uint8_t endpoint, uint8_t* data, int length, unsigned timeoutMs);
};

enum class OpenStatus {
    Opened,
    Absent,       // no device with these ids
    NotPermitted, // present, but this user may not open it (see the udev rules)
    Failed,       // present, and opening failed for another reason
};

struct OpenResult {
    std::unique_ptr<DeviceHandle> handle; // set only when Opened
    OpenStatus status = OpenStatus::Absent;
    QString where; // device node or bus address, for the log and the configuration page
};

class DeviceTransport {
public:
    virtual ~DeviceTransport() = default;
    virtual const char* name() const = 0;
    // A HID device by ids (the first interface found).
    virtual OpenResult openHid(uint16_t vendor, uint16_t product) = 0;
    // A USB device by ids; with claimInterface >= 0 that interface is claimed, a kernel
    // driver bound to it detached first.
    virtual OpenResult openUsb(uint16_t vendor, uint16_t product, int claimInterface) = 0;
    // Whether a device with these ids is listed now, without opening it (a HID interface
    // when hid, else a USB device). A transport that cannot tell says false, and discovery
    // then opens the device anew.
    virtual bool present(uint16_t vendor, uint16_t product, bool hid);
};

// hidapi (hidraw backend) for HID boxes, libusb for family 3 and the keyboard.
std::unique_ptr<DeviceTransport> makeSystemTransport();

} // namespace lw

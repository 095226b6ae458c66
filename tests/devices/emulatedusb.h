#pragma once
// Devices emulated with umockdev for the tests that run the real hidapi, libusb and libudev
// code: hidraw boxes that take writes and answer them, usbfs devices whose URBs are caught,
// and uevents. Include before any Qt header (gio's headers and Qt's "signals" clash).
// The ioctl and write handlers run on the testbed's worker thread; what they catch is
// guarded by each device's mutex.
#include <umockdev.h>

#include <sys/ioctl.h>

#include <linux/hidraw.h>
#include <linux/usbdevice_fs.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace lwtest {

using Bytes = std::vector<uint8_t>;

// A hidraw box: every write is kept; each write is answered with a 64-byte input report
// (its first bytes echo the write's bytes 1..4) unless silent; unplugging makes every
// call fail with ENODEV.
struct HidBox {
    std::mutex lock;
    std::vector<Bytes> writes;
    bool silent = false;
    bool unplugged = false;
    int devFd = -1; // the testbed's side of the node: what is written there is read by the program
    std::vector<Bytes> takeWrites() {
        std::lock_guard<std::mutex> g(lock);
        std::vector<Bytes> out;
        out.swap(writes);
        return out;
    }
    void unplug() {
        {
            std::lock_guard<std::mutex> g(lock);
            unplugged = true;
        }
        const char wake = 0;
        (void)!::write(devFd, &wake, 1); // wakes a poll() waiting for a reply
    }
};

// A usbfs device: submitted URBs are kept and handed back as completed.
struct UsbDevice {
    std::mutex lock;
    struct Urb {
        int type;
        int endpoint;
        Bytes buffer; // for control URBs: the 8 setup bytes, then the data
    };
    std::vector<Urb> urbs;
    std::vector<UMockdevIoctlData*> pending; // submitted, not yet reaped
    int claimed = -1;                        // the interface claimed last
    unsigned claimedMask = 0;                // interfaces claimed and not yet released
    int claims = 0; // interfaces claimed (not refused)
    int claimsRefused = 0;
    std::vector<Urb> takeUrbs() {
        std::lock_guard<std::mutex> g(lock);
        std::vector<Urb> out;
        out.swap(urbs);
        return out;
    }
};

inline gboolean hidIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* box = static_cast<HidBox*>(data);
    {
        std::lock_guard<std::mutex> g(box->lock);
        if (box->unplugged) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return TRUE;
        }
    }
    if (umockdev_ioctl_client_get_request(client) == HIDIOCGRDESCSIZE) {
        GError* error = nullptr;
        UMockdevIoctlData* size =
            umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(int), &error);
        if (size) {
            const int zero = 0;
            std::memcpy(size->data, &zero, sizeof zero);
            umockdev_ioctl_data_update(size, 0, reinterpret_cast<guint8*>(const_cast<int*>(&zero)),
                                       sizeof zero);
            umockdev_ioctl_client_complete(client, 0, 0);
            g_object_unref(size);
            return TRUE;
        }
        g_clear_error(&error);
    }
    umockdev_ioctl_client_complete(client, -1, ENOTTY);
    return TRUE;
}

inline gboolean hidWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* box = static_cast<HidBox*>(data);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    Bytes written(arg->data, arg->data + arg->data_len);
    bool answer = false;
    {
        std::lock_guard<std::mutex> g(box->lock);
        if (box->unplugged) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return TRUE;
        }
        box->writes.push_back(written);
        answer = !box->silent;
    }
    if (answer) {
        uint8_t reply[64] = {};
        for (size_t i = 0; i < 4 && i + 1 < written.size(); ++i)
            reply[i] = written[i + 1];
        (void)!::write(box->devFd, reply, sizeof reply);
    }
    umockdev_ioctl_client_complete(client, glong(written.size()), 0);
    return TRUE;
}

inline gboolean hidRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* box = static_cast<HidBox*>(data);
    std::lock_guard<std::mutex> g(box->lock);
    if (!box->unplugged) return FALSE; // the program reads what the box wrote to the node
    umockdev_ioctl_client_complete(client, -1, ENODEV);
    return TRUE;
}

inline gboolean usbIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* dev = static_cast<UsbDevice*>(data);
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    GError* error = nullptr;
    if (request == USBDEVFS_CLAIMINTERFACE || request == USBDEVFS_RELEASEINTERFACE) {
        // As the kernel does: an interface claimed and not released cannot be claimed again.
        UMockdevIoctlData* n = umockdev_ioctl_data_resolve(arg, 0, sizeof(unsigned int), &error);
        bool busy = false;
        if (n) {
            const unsigned number = *reinterpret_cast<unsigned int*>(n->data);
            const unsigned bit = number < 32 ? 1u << number : 0u;
            std::lock_guard<std::mutex> g(dev->lock);
            if (request == USBDEVFS_RELEASEINTERFACE) {
                dev->claimedMask &= ~bit;
            } else if (dev->claimedMask & bit) {
                busy = true;
                ++dev->claimsRefused;
            } else {
                dev->claimedMask |= bit;
                dev->claimed = int(number);
                ++dev->claims;
            }
            g_object_unref(n);
        }
        if (busy)
            umockdev_ioctl_client_complete(client, -1, EBUSY);
        else
            umockdev_ioctl_client_complete(client, 0, 0);
    } else if (request == USBDEVFS_GETDRIVER || request == USBDEVFS_IOCTL) {
        // No kernel driver is bound: nothing to name, nothing to detach.
        umockdev_ioctl_client_complete(client, -1, ENODATA);
    } else if (request == USBDEVFS_SUBMITURB) {
        UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), &error);
        auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
        const int length = urb->buffer_length;
        UMockdevIoctlData* buffer =
            umockdev_ioctl_data_resolve(urbData, offsetof(usbdevfs_urb, buffer), size_t(length), &error);
        UsbDevice::Urb caught{urb->type, urb->endpoint, Bytes(buffer->data, buffer->data + length)};
        // Completed at once: all of it transferred (a control URB's data follows its setup).
        const int done = urb->type == USBDEVFS_URB_TYPE_CONTROL ? length - 8 : length;
        int status = 0;
        umockdev_ioctl_data_update(urbData, offsetof(usbdevfs_urb, status),
                                   reinterpret_cast<guint8*>(&status), sizeof status);
        umockdev_ioctl_data_update(urbData, offsetof(usbdevfs_urb, actual_length),
                                   reinterpret_cast<guint8*>(const_cast<int*>(&done)), sizeof done);
        g_object_unref(buffer);
        {
            std::lock_guard<std::mutex> g(dev->lock);
            dev->urbs.push_back(caught);
            dev->pending.push_back(urbData); // our reference, until reaped
        }
        umockdev_ioctl_client_complete(client, 0, 0);
    } else if (request == USBDEVFS_REAPURBNDELAY || request == USBDEVFS_REAPURB) {
        UMockdevIoctlData* urbData = nullptr;
        {
            std::lock_guard<std::mutex> g(dev->lock);
            if (!dev->pending.empty()) {
                urbData = dev->pending.front();
                dev->pending.erase(dev->pending.begin());
            }
        }
        if (!urbData) {
            umockdev_ioctl_client_complete(client, -1, EAGAIN);
        } else {
            UMockdevIoctlData* ptr = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), &error);
            umockdev_ioctl_data_set_ptr(ptr, 0, urbData);
            umockdev_ioctl_client_complete(client, 0, 0);
            g_object_unref(ptr);
            g_object_unref(urbData);
        }
    } else {
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
    }
    g_clear_error(&error);
    return TRUE;
}

// One testbed for one test function; removed with its devices at the end.
class Testbed {
public:
    Testbed() : tb_(umockdev_testbed_new()) {}
    ~Testbed() {
        for (UMockdevIoctlBase* h : handlers_)
            g_object_unref(h);
        g_object_unref(tb_);
    }
    UMockdevTestbed* get() const { return tb_; }

    // A hidraw node /dev/hidrawN under a hid device of the given ids; returns the hidraw
    // node's sysfs path. The box answers its writes.
    std::string addHidBox(int n, uint16_t vendor, uint16_t product, HidBox* box) {
        char hidName[64], hidId[64], record[2048];
        std::snprintf(hidName, sizeof hidName, "0003:%04X:%04X.%04X", vendor, product, n + 1);
        std::snprintf(hidId, sizeof hidId, "0003:0000%04X:0000%04X", vendor, product);
        const std::string parent = "/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(n + 1) +
                                   "/1-" + std::to_string(n + 1) + ":1.0/" + hidName;
        std::snprintf(record, sizeof record,
                      "P: %s/hidraw/hidraw%d\nN: hidraw%d\nE: DEVNAME=/dev/hidraw%d\nE: SUBSYSTEM=hidraw\n"
                      "L: device=../..\n\n"
                      "P: %s\nE: SUBSYSTEM=hid\nE: HID_ID=%s\nE: HID_NAME=Test box %d\nE: HID_UNIQ=box%d\n",
                      parent.c_str(), n, n, n, parent.c_str(), hidId, n, n);
        GError* error = nullptr;
        if (!umockdev_testbed_add_from_string(tb_, record, &error)) {
            g_printerr("add_from_string: %s\n", error ? error->message : "?");
            g_clear_error(&error);
            return std::string();
        }
        if (box) {
            const std::string node = "/dev/hidraw" + std::to_string(n);
            UMockdevIoctlBase* h = umockdev_ioctl_base_new();
            g_signal_connect(h, "handle-ioctl", G_CALLBACK(hidIoctl), box);
            g_signal_connect(h, "handle-write", G_CALLBACK(hidWrite), box);
            g_signal_connect(h, "handle-read", G_CALLBACK(hidRead), box);
            umockdev_testbed_attach_ioctl(tb_, node.c_str(), h, &error);
            g_clear_error(&error);
            handlers_.push_back(h);
            box->devFd = umockdev_testbed_get_dev_fd(tb_, node.c_str());
        }
        return parent + "/hidraw/hidraw" + std::to_string(n);
    }

    // A usb device /dev/bus/usb/001/<devnum> with a device and a configuration descriptor
    // (interfaces given as "number:endpoint" pairs); returns its sysfs path.
    std::string addUsbDevice(int devnum, uint16_t vendor, uint16_t product,
                             const std::vector<std::pair<int, int>>& interfaces, UsbDevice* dev) {
        std::string hex = "1201000200000040";
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      "%02x%02x%02x%02x0001010203"
                      "01",
                      vendor & 0xFF, vendor >> 8, product & 0xFF, product >> 8);
        hex += buf;
        const int total = 9 + int(interfaces.size()) * 16;
        std::snprintf(buf, sizeof buf, "0902%02x%02x%02x01008032", total & 0xFF, total >> 8,
                      int(interfaces.size()));
        hex += buf;
        for (const auto& [number, endpoint] : interfaces) {
            // Interface: number, alternate 0, one endpoint, class HID; then that endpoint.
            std::snprintf(buf, sizeof buf,
                          "0904%02x000103000000"
                          "0705%02x03400001",
                          number, endpoint);
            hex += buf;
        }
        const std::string path = "/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(devnum);
        char node[64];
        std::snprintf(node, sizeof node, "bus/usb/001/%03d", devnum);
        std::string record = "P: " + path + "\nN: " + node + "\nE: DEVNAME=/dev/" + node +
                             "\nE: DEVTYPE=usb_device\nE: SUBSYSTEM=usb\n";
        std::snprintf(
            buf, sizeof buf,
            "E: PRODUCT=%x/%x/100\nA: busnum=1\\n\nA: devnum=%d\\n\nA: speed=12\\n\n"
            "A: bConfigurationValue=1\\n\nA: idVendor=%04x\\n\nA: idProduct=%04x\\n\nH: descriptors=",
            vendor, product, devnum, vendor, product);
        record += buf + hex + "\n";
        GError* error = nullptr;
        if (!umockdev_testbed_add_from_string(tb_, record.c_str(), &error)) {
            g_printerr("add_from_string: %s\n", error ? error->message : "?");
            g_clear_error(&error);
            return std::string();
        }
        if (dev) {
            UMockdevIoctlBase* h = umockdev_ioctl_base_new();
            g_signal_connect(h, "handle-ioctl", G_CALLBACK(usbIoctl), dev);
            umockdev_testbed_attach_ioctl(tb_, (std::string("/dev/") + node).c_str(), h, &error);
            g_clear_error(&error);
            handlers_.push_back(h);
        }
        return path;
    }

    void uevent(const std::string& syspath, const char* action) {
        umockdev_testbed_uevent(tb_, ("/sys" + syspath).c_str(), action);
    }
    std::string root() const {
        gchar* r = umockdev_testbed_get_root_dir(tb_);
        std::string s(r);
        g_free(r);
        return s;
    }

private:
    UMockdevTestbed* tb_;
    std::vector<UMockdevIoctlBase*> handlers_;
};

} // namespace lwtest

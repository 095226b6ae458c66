#pragma once
// Hot-plug: recognising boxes by their device interface path, turning udev events into such
// paths, and what arrival and removal of a box lead to. Everything here runs on the GUI
// thread.
//
// Interface paths have the form \\?\HID#VID_264A&PID_2262#<instance>#{class guid}; a
// recogniser splits a path at "#" and compares part 1, case-sensitively, with
// "VID_264A&PID_xxxx" (four upper-case hex digits) for every product id of its range.
#include <QHash>
#include <QObject>
#include <QString>

struct udev;
struct udev_device;
struct udev_monitor;
class QSocketNotifier;

namespace lw {

// Each returns the box number 0..15, or -1; a match logs the box's name.
int checkUSBPlusPID(const QString& path);       // 0x1FA5.. "Orbix Plus Controller No.n+1"
int checkUSBOrbixPID(const QString& path);      // 0x1F41.. "Orbix Plus Controller No.n+1"
int checkUSB_KestrinPID(const QString& path);   // 0x2199.. "Kestrin No.n"
int checkUSB_OrbixQuadPID(const QString& path); // 0x2260.. "Orbix Plus Controller No.n+1"
int checkUSB_OrbixTrioPID(const QString& path); // 0x2135.. "Orbix Trio No.n"
// Our addition for family 3 boxes (0x8003..), which are not HID interfaces: their arrival
// also triggers a rediscovery, their removal the device-change notice.
int checkUSB_ApiPID(const QString& path); // 0x8003.. "API Controller No.n"

// What the program does with arrivals and removals of devices.
class HotplugHandler : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    // A device arrived: a box of the Trio, Kestrin, Quad or family 3 range asks for a
    // rediscovery (once per arrival), which opens that box number anew.
    void deviceArrival(const QString& path);
    // A device left: a box of any range raises the device-change notice. Nothing is closed;
    // the handle is marked stale, and the next discovery replaces it.
    void deviceRemoval(const QString& path);

signals:
    void rediscoveryRequested(); // connect to the controller view's flash_cmd
    void deviceChangeNotice(const QString& path, int box);
};

// A libudev monitor on hidraw and usb devices. Each event is turned into an interface path
// of the form the recognisers read: hidraw devices as HID interface paths (with "&MI_nn"
// after the product id when the USB device has several interfaces, as the system names
// them), and usb devices of the family 3 range as USB device paths. Other usb events are
// dropped, so a HID box is reported once, through its hidraw node; a family 3 box is
// reported once too, through its usb device (its hidraw node comes and goes as discovery
// claims and releases its interface).
class HotplugMonitor : public QObject {
    Q_OBJECT
public:
    explicit HotplugMonitor(QObject* parent = nullptr);
    ~HotplugMonitor() override;
    bool isRunning() const { return monitor_ != nullptr; }

    // The interface path of a udev device; empty when it is none of ours to report.
    static QString interfacePath(udev_device* device);

signals:
    void arrived(const QString& path);
    void removed(const QString& path);

private:
    void readEvents();
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QHash<QString, QString> known_; // syspath -> interface path, for removals
};

} // namespace lw

#pragma once
// The controller configuration page: lists the controller boxes that discovery found, lets
// the user pick a box and a port (the port lights up on the hardware), drag device pictures
// onto ports, and confirms the set-up with "Done". The set-up itself (records, settings
// file, counters, checks) lives in lw::ControllerSetup; this page is its view.
//
// Threads: the page and everything it calls run on the GUI thread, except discovery and the
// select commands that light ports. Discovery runs on the page's discovery worker
// (lw::DiscoveryRunner): a rescan leaves the window and playback running, and the list is
// rebuilt when the result comes; only the first scan, made while the page is built (before
// any window shows), and a switch between the virtual rig and the hardware wait for it.
// Select commands are queued to the page's sixteen workers, one per controller number,
// each on a thread of its own (started with inherited priority and stopped when the page
// goes). Calls to one worker run in the order queued.
#include "layout/controllerdiscovery.h"
#include "layout/controllersetup.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class ControllerBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QThread;
class sendcmdthread;
class warning_view;

namespace lw {
class PictureButton;
}

class Controller_view : public QWidget {
    Q_OBJECT
public:
    // Without a discovery the page uses the program's device code.
    explicit Controller_view(std::unique_ptr<lw::ControllerDiscovery> discovery = nullptr,
                             QWidget* parent = nullptr);
    ~Controller_view() override;

    // ---- operations of the page ---------------------------------------------------
    void init_controller_block();              // starts discovery; the list is rebuilt when it ends
    // Whether a discovery is under way; waits for it (and rebuilds the list) when asked.
    bool scanning() const;
    // Waits (bounded, see DiscoveryRunner::wait) and rebuilds the list; false when a scan
    // still ran at the bound.
    bool waitForScan();
    void init_device_view();                   // the five port buttons
    void set_box(int slot);                    // shows a box's ports
    bool compare_connect(int slot);            // true (and the warning shown) when the number is repeated
    void currentIndex(int port, int position); // port 1..5: put the device of a list position
    void move_device_lbl(int position, QPoint pos); // the floating picture follows the mouse
    void setbrawnmem(int code);                     // asks for memory modules and shows them
    void retranslate();                             // "Done" and the warning texts, after a language change
    // The controllers of the lighting servers the editor is connected to, shown in the
    // "Network" box with their LED counts (the box hides while there are none).
    void setNetworkDevices(const QVector<lw::NetworkDevice>& devices);
    // The network controllers that get rows: all of them while the box is ticked.
    QVector<lw::NetworkDevice> networkDevices() const;

    // ---- state, for the main window and the tests -------------------------------------
    lw::ControllerSetup& setup() { return setup_; }
    const lw::ControllerSetup& setup() const { return setup_; }
    bool donePressed() const { return donePressed_; }
    bool errorSet() const { return error_; }
    int selectedSlot() const { return selectedSlot_; }
    int selectedPort() const { return selectedPort_; }
    int currentBoxtype() const { return boxtype_; }
    bool dxListOpen() const { return dxListOpen_; }
    bool caseListOpen() const { return caseListOpen_; }
    bool keyboardPresent() const { return keyboardPresent_; }
    int memoryModules() const { return memoryModules_; }
    // The LED count of each memory module found, in module order (0 where not known).
    QVector<int> memoryLeds() const;
    bool rescanTimerActive() const { return rescanTimer_.isActive(); }
    QList<ControllerBox*> controllerBoxes() const { return boxes_; }
    warning_view* warningView() const { return warning_; }
    QString pairWarningText() const;
    QWidget* portButton(int port) const; // 1..5
    QWidget* pictureButton(int boxtype, int position) const;
    QWidget* subListPart(bool dx, int index) const; // 0 or 1, in the order offered
    QPushButton* doneButton() const { return done_; }
    QWidget* networkBox() const { return networkBox_; }
    QCheckBox* networkCheck() const { return networkCheck_; }
    QLabel* networkList() const { return networkList_; }
    // "Use real hardware", offered while the virtual rig is in use.
    QPushButton* realHardwareButton() const { return realHardware_; }
    // Which transport a switch asked for while a scan ran waits for (None: no switch).
    enum class Rig { None, Virtual, Hardware };
    Rig pendingRig() const { return pendingRig_; }

signals:
    void controller_close();
    void set_brawnmem(int code);

public slots:
    void edit_box(int shownIndex);
    void setting_complete();
    void flash_cmd();
    void set_check(int state);
    void rescan_function();
    void button_status();
    void show_list_view();
    void choose_device_num();
    void choose_device_box();
    void released_device_num();
    void close_DX_waring();
    // "Continue with the virtual rig": remembered (the /VirtualRig key), so later starts
    // use the rig at once; a confirmed set-up that fits it opens straight onto the canvas.
    void use_virtual_rig();
    // Back to the real hardware: the remembered choice is forgotten, the page rescans.
    void use_real_hardware();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Warning { None, NotFound, Repeated };

    // Rebuilds the list from a discovery's result, then runs what waited for it.
    void applyScan(const lw::DiscoveryScan& scan);
    void rebuildList(const lw::DiscoveryScan& scan);
    void clearList();
    void showWarning(Warning w);
    void updatePermissionNotice();
    void showMemoryBox();
    void showNetworkBox();
    void buildPanels();
    void loadPanelPictures(int panel); // once, when the panel is first shown
    void buildSubLists();
    void openSubList(bool dx);
    void closeSubLists();
    void refreshSubList();
    void startDrag(int position, const QPixmap& picture);
    void dragMoved(QPoint global);
    void dragReleased(QPoint global);
    void lightPort(int slot, int family, int port, int on);
    void allPortsOff(int slot);
    void styleEmptyPort(int port, bool highlighted);
    QString picturePath(int boxtype, int position) const;
    static int panelOf(int boxtype);

    std::unique_ptr<lw::ControllerDiscovery> discovery_;
    lw::DiscoveryRunner* scanner_ = nullptr;
    // After the next list is built: show the page unless the numbers clash (a rescan), open
    // the canvas on a confirmed set-up (the virtual rig chosen).
    bool showAfterScan_ = false;
    bool completeAfterScan_ = false;
    // A switch of transport asked for while a scan used the old one: made when it ends.
    void switchRig(Rig rig);
    void switchToVirtualRig();
    void switchToRealHardware();
    Rig pendingRig_ = Rig::None;
    lw::ControllerSetup setup_;

    QList<ControllerBox*> boxes_;
    QList<QCheckBox*> checks_;
    QLabel* keyboardPicture_ = nullptr;
    QCheckBox* keyboardCheck_ = nullptr;
    QLabel* memoryPicture_ = nullptr;
    QCheckBox* memoryCheck_ = nullptr;
    bool keyboardPresent_ = false;
    int memoryModules_ = 0;
    bool memoryEnabled_ = false;
    QVector<lw::NetworkDevice> network_;
    QWidget* networkBox_ = nullptr;
    QCheckBox* networkCheck_ = nullptr;
    QLabel* networkList_ = nullptr;

    int selectedSlot_ = -1;
    int boxtype_ = 0;
    int selectedPort_ = -1; // 1..5
    int dragPosition_ = -1;
    int dragFromPort_ = -1; // 1..5 while a port's own picture is dragged
    QPoint dragPoint_;
    QPixmap dragPixmap_;
    bool dxListOpen_ = false;
    bool caseListOpen_ = false;
    bool error_ = false;
    bool donePressed_ = false;
    Warning warning_kind_ = Warning::None;
    lw::SetupOutcome pairOutcome_ = lw::SetupOutcome::Complete;
    QStringList notPermitted_;

    lw::PictureButton* ports_[lw::PORTS_PER_BOX] = {};
    QScrollArea* panels_[4] = {};
    bool panelPicturesRead_[4] = {};
    QWidget* subLists_[2] = {}; // DX, case
    QLabel* subListTitles_[2] = {};
    lw::PictureButton* subParts_[2][2] = {};
    QLabel* subPartLabels_[2][2] = {};
    lw::PairPart offered_[2][2];
    QLabel* dragLabel_ = nullptr;
    warning_view* warning_ = nullptr;
    QWidget* pairWarning_ = nullptr;
    QLabel* pairText_ = nullptr;
    QLabel* permissionLine_ = nullptr;
    QPushButton* permissionRescan_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* realHardware_ = nullptr;
    QPushButton* scan_ = nullptr;
    QTimer rescanTimer_;
    QPixmap background_, controllerPicture_;

    sendcmdthread* workers_[lw::MAX_CONTROLLER_BOXES] = {};
    QThread* threads_[lw::MAX_CONTROLLER_BOXES] = {};
};

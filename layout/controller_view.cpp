/*
 * The controller configuration page: each scan that the DiscoveryRunner finishes reaches
 * applyScan, which rebuilds the list of controller boxes, check boxes, keyboard, memory and
 * network entries from the scan and the box ini file. Picking a box (edit_box) shows its five port
 * buttons. Pressing a port lights it on the hardware through that controller's worker thread and
 * opens the picture panel of the box's family. Dragging a picture onto a port assigns a device in
 * setup_, and dragging a placed picture off the port empties it. The state shared across these
 * steps is selectedSlot_, selectedPort_, boxtype_ and the drag fields; "Done" (setting_complete)
 * writes the set-up and either closes the page or shows the pair warning.
 */
#include "layout/controller_view.h"
#include "layout/caption.h"

#include "core/appglobals.h"
#include "devices/memorylighting.h"
#include "devices/sendcmdthread.h"
#include "devices/devicesetup.h"
#include "layout/configgeometry.h"
#include "layout/controllerbox.h"
#include "core/devicecatalog.h"
#include "layout/warning_view.h"

#include <QCheckBox>
#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QThread>

#include <optional>

namespace lw {

// A button that is also where a drag starts: while the left button is held, the moves and
// the release are reported in screen coordinates (the button keeps the mouse while it is
// down, wherever the mouse goes).
class PictureButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Callbacks given the mouse position in global coordinates; each is called only when set, and
    // every button in this file sets both to dragMoved and dragReleased.
    std::function<void(QPoint)> onMove, onRelease;

protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        // Only moves made with the left button held are reported; the base class still gets every
        // move, so hover styling keeps working.
        if ((e->buttons() & Qt::LeftButton) && onMove) onMove(e->globalPos());
        QPushButton::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release is reported before the base class handles it, so a drop is dealt with before
        // the button finishes its own release.
        if (e->button() == Qt::LeftButton && onRelease) onRelease(e->globalPos());
        QPushButton::mouseReleaseEvent(e);
    }
};

} // namespace lw

using namespace lw;
namespace cfg = lw::config;

namespace {

// The interval of rescanTimer_, which runs only while the page has found nothing at all.
constexpr int RESCAN_INTERVAL_MS = 5000;
// set_check reads a number from the sender's object name; this value tells the memory modules'
// check box apart from a controller's, whose name is its slot.
constexpr int MEMORY_CHECK_NAME = MEMORY_BOX; // the memory modules' check box is named "17"

const char* const kPortStyle =
    "QPushButton{background: rgb(70, 70, 70);border: 1px solid rgb(106, 106, 102);color: rgb(220, 220, 220);"
    "border-radius: 6px;}QPushButton:hover{border: 1px solid rgb(200, 0, 0);}";
// Used for an empty port that is the selected one; the red matches the connector line drawn in
// paintEvent.
const char* const kPortSelectedStyle = "QPushButton{background: rgb(200, 0, 0);border: 1px solid rgb(255, "
                                       "80, 80);color: white;border-radius: 6px;}";
// Shared by Done, "Use real hardware", Scan, Rescan and the pair warning's OK.
const char* const kDoneStyle =
    "QPushButton{background: rgb(70, 70, 70);border: 1px solid rgb(106, 106, 102);color: rgb(230, 230, 230);}"
    "QPushButton:hover{background:rgb(150, 0, 0);}QPushButton:disabled{background: black;}";
// The content widget made in buildPanels is named panel_content so the second rule reaches it.
const char* const kPanelStyle =
    "QScrollArea{background: rgb(32, 32, 36); border: 1px solid rgb(80, 80, 80); border-radius: 6px;}"
    "QWidget#panel_content{background: rgb(32, 32, 36);}";
// Set on the scroll bar itself: under the page's own style sheet it would not take effect
// from the scroll area's.
const char* const kScrollBarStyle =
    "QScrollBar:vertical{background: rgb(40, 40, 40); width: 12px;}"
    "QScrollBar::handle:vertical{background: rgb(110, 110, 110); border-radius: 5px; min-height: 30px;}"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical{height: 0px; border: none; background: "
    "none;}"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical{background: none;}";
const char* const kPictureStyle =
    "QPushButton{border: 1px solid rgb(70, 70, 70); border-radius: 6px; background: rgb(24, 24, 28);}"
    "QPushButton:hover{border: 1px solid rgb(200, 0, 0);}";
const char* const kCheckStyle = "QCheckBox::indicator{width: 15px; height: 15px;}";

// Callers pass the font to fitCaption as the starting font; the light weight is set only when
// asked for.
QFont arial(int pointSize, bool light = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(pointSize);
    if (light) f.setWeight(QFont::Light);
    return f;
}

// The scroll area of the picture panels shows one family's list; boxtypes 3 and 4 share one.
const int kPanelBoxtype[4] = {0, 1, 2, 3};

} // namespace

// A null discovery is replaced by the one makeDeviceDiscovery gives, so discovery_ is set for the
// page's whole life; the constructor builds every fixed widget once and ends by scanning.
Controller_view::Controller_view(std::unique_ptr<ControllerDiscovery> discovery, QWidget* parent)
    : QWidget(parent), discovery_(discovery ? std::move(discovery) : makeDeviceDiscovery()) {
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("Controller_view"));
    // The rectangles of layout/configgeometry.h assume a page of exactly this size.
    setFixedSize(cfg::PAGE_WIDTH, cfg::PAGE_HEIGHT);
    setStyleSheet(QStringLiteral("#Controller_view{background-color:rgba(40,40,40,100%);}"));
    // Without this attribute a plain QWidget does not paint the style sheet's background colour.
    setAttribute(Qt::WA_StyledBackground);
    // A picture that fails to load stays null, and paintEvent then skips it.
    background_.load(imagePath(QStringLiteral("Images/background.png")));
    controllerPicture_.load(imagePath(QStringLiteral("Images/controllerbox.png")));

    // Each finished scan arrives in applyScan; the destructor deletes the runner before anything
    // else goes.
    scanner_ = new DiscoveryRunner(*discovery_, this);
    connect(scanner_, &DiscoveryRunner::finished, this, &Controller_view::applyScan);

    // The workers that light ports: one per controller number, each on its own thread.
    for (int i = 0; i < MAX_CONTROLLER_BOXES; ++i) {
        // Threads are children of the page; workers get no parent, since moveToThread needs that,
        // and are deleted by the destructor after their thread has stopped.
        threads_[i] = new QThread(this);
        threads_[i]->setObjectName(QStringLiteral("port light %1").arg(i));
        // One worker per controller number, so lightPort for slot i always goes to workers_[i].
        workers_[i] = new sendcmdthread(i);
        workers_[i]->moveToThread(threads_[i]);
        threads_[i]->start(QThread::InheritPriority);
    }

    // The panels and sub-lists are built once here; their pictures are read only when a panel is
    // first shown.
    buildPanels();
    buildSubLists();

    dragLabel_ = new QLabel(this);
    dragLabel_->setObjectName(QStringLiteral("drag_picture"));
    dragLabel_->setFixedSize(cfg::PICTURE_SIZE, cfg::PICTURE_SIZE);
    // The picture under the mouse during a drag never takes a press, hover or release from the
    // widgets below it.
    dragLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragLabel_->hide();

    done_ = new QPushButton(this);
    done_->setObjectName(QStringLiteral("done_btn"));
    done_->setGeometry(cfg::DONE_BUTTON);
    done_->setStyleSheet(QString::fromLatin1(kDoneStyle));
    // Both slots run on a click, setting_complete first, so donePressed_ is set even when the
    // set-up is not accepted.
    connect(done_, &QPushButton::clicked, this, &Controller_view::setting_complete);
    connect(done_, &QPushButton::clicked, this, &Controller_view::button_status);

    realHardware_ = new QPushButton(this);
    realHardware_->setObjectName(QStringLiteral("real_hardware_btn"));
    realHardware_->setGeometry(cfg::REAL_HARDWARE_BUTTON);
    realHardware_->setStyleSheet(QString::fromLatin1(kDoneStyle));
    connect(realHardware_, &QPushButton::clicked, this, &Controller_view::use_real_hardware);
    // Visible only while the virtual rig is in use; the switches in switchToVirtualRig and
    // switchToRealHardware show and hide it.
    realHardware_->setVisible(discovery_->virtualRigActive());

    scan_ = new QPushButton(QStringLiteral("Scan"), this);
    scan_->setObjectName(QStringLiteral("scan_btn"));
    scan_->setGeometry(cfg::SCAN_BUTTON);
    scan_->setStyleSheet(QString::fromLatin1(kDoneStyle));
    connect(scan_, &QPushButton::clicked, this, &Controller_view::flash_cmd);
    // The Scan button starts hidden; a click reruns flash_cmd.
    scan_->hide();

    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setGeometry(290, 18, 510, 56);
    hint_->setWordWrap(true);
    hint_->setStyleSheet(QStringLiteral("color: rgb(190, 190, 195);"));
    hint_->hide();

    permissionLine_ = new QLabel(this);
    permissionLine_->setObjectName(QStringLiteral("permission_line"));
    permissionLine_->setGeometry(290, 672, 760, 110);
    permissionLine_->setWordWrap(true);
    permissionLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selectable so the user can copy the command named in the notice.
    permissionLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    permissionLine_->setStyleSheet(QStringLiteral("color: rgb(255, 190, 60);"));
    permissionLine_->setFont(arial(10));
    permissionLine_->hide();
    permissionRescan_ = new QPushButton(this);
    permissionRescan_->setObjectName(QStringLiteral("permission_rescan"));
    permissionRescan_->setGeometry(1070, 674, 110, 32);
    permissionRescan_->setStyleSheet(QString::fromLatin1(kDoneStyle));
    // Rescan here reaches the same slot as the warning panel's rescan signal.
    connect(permissionRescan_, &QPushButton::clicked, this, &Controller_view::rescan_function);
    permissionRescan_->hide();

    networkBox_ = new QWidget(this);
    networkBox_->setObjectName(QStringLiteral("network_box"));
    networkBox_->setGeometry(cfg::NETWORK_PANEL);
    networkBox_->setStyleSheet(QStringLiteral("#network_box{background-color: rgba(255, 255, 255, 18); border-radius: 4px;}"));
    networkCheck_ = new QCheckBox(networkBox_);
    networkCheck_->setObjectName(QStringLiteral("network_check"));
    networkCheck_->setGeometry(8, 4, cfg::NETWORK_PANEL.width() - 16, 22);
    networkCheck_->setStyleSheet(QString::fromLatin1(kCheckStyle) + QStringLiteral("QCheckBox{color: white;}"));
    networkCheck_->setFont(arial(11, true));
    // Ticked by default, so networkDevices returns the list until the user unticks it.
    networkCheck_->setChecked(true);
    networkList_ = new QLabel(networkBox_);
    networkList_->setObjectName(QStringLiteral("network_list"));
    networkList_->setGeometry(30, 26, cfg::NETWORK_PANEL.width() - 38, cfg::NETWORK_PANEL.height() - 30);
    networkList_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    networkList_->setWordWrap(true);
    networkList_->setStyleSheet(QStringLiteral("color: rgb(190, 190, 195);"));
    networkList_->setFont(arial(10));
    // Shown by showNetworkBox only while at least one network controller has LEDs.
    networkBox_->hide();

    warning_ = new warning_view(this);
    warning_->setGeometry(cfg::WARNING_PANEL);
    warning_->hide();
    // The warning panel can ask for a rescan or for the virtual rig; both come back into this
    // page.
    connect(warning_, &warning_view::rescan_signal, this, &Controller_view::rescan_function);
    connect(warning_, &warning_view::virtual_rig_signal, this, &Controller_view::use_virtual_rig);

    // The pair warning: picture, yellow text, "OK".
    pairWarning_ = new QWidget(this);
    pairWarning_->setObjectName(QStringLiteral("pair_warning"));
    pairWarning_->setAttribute(Qt::WA_StyledBackground);
    pairWarning_->setStyleSheet(QStringLiteral("#pair_warning{background-color: rgb(45, 45, 45);"
                                               "border: 1px solid rgb(110, 110, 110); border-radius: 8px;}"));
    pairWarning_->setGeometry(cfg::PAIR_WARNING);
    auto* pairPicture = new QLabel(pairWarning_);
    pairPicture->setGeometry(10, 10, 380, 60);
    pairPicture->setAlignment(Qt::AlignCenter);
    const QPixmap warn(imagePath(QStringLiteral("Images/Warning.png")));
    // A missing warning picture leaves the label empty instead of drawing a null pixmap.
    if (!warn.isNull())
        pairPicture->setPixmap(warn.scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pairText_ = new QLabel(pairWarning_);
    pairText_->setObjectName(QStringLiteral("pair_text"));
    pairText_->setGeometry(15, 72, 370, 80);
    pairText_->setAlignment(Qt::AlignCenter);
    pairText_->setWordWrap(true);
    pairText_->setStyleSheet(QStringLiteral("color:yellow;"));
    pairText_->setFont(arial(11));
    auto* ok = new QPushButton(QStringLiteral("OK"), pairWarning_);
    ok->setObjectName(QStringLiteral("pair_ok"));
    ok->setGeometry(160, 158, 80, 30);
    ok->setStyleSheet(QString::fromLatin1(kDoneStyle));
    connect(ok, &QPushButton::clicked, this, &Controller_view::close_DX_waring);
    pairWarning_->hide();

    // Started only by rebuildList when nothing is found, and stopped by any later result or find.
    rescanTimer_.setInterval(RESCAN_INTERVAL_MS);
    connect(&rescanTimer_, &QTimer::timeout, this, &Controller_view::rescan_function);

    // Captions and warning texts are set before the first scan, so whatever that scan shows
    // already has its words.
    retranslate();
    init_controller_block();
    waitForScan(); // the page opens on what is there
}

// Teardown order matters: the timer stops so no new scan starts, and the runner goes before
// discovery_, a member destroyed after this body.
Controller_view::~Controller_view() {
    rescanTimer_.stop();
    delete scanner_; // waits for a scan under way, before the discovery it uses goes
    scanner_ = nullptr;
    // All threads are told to quit first and then waited for one by one, so they wind down
    // together rather than in turn.
    for (QThread* t : threads_)
        t->quit();
    for (int i = 0; i < MAX_CONTROLLER_BOXES; ++i) {
        threads_[i]->wait();
        delete workers_[i]; // its thread has ended: nothing runs on it any more
    }
}

// ---- the controller list -----------------------------------------------------------------

void Controller_view::clearList() {
    // Removes only what a scan created; the port buttons, panels and sub-lists are built once and
    // are just hidden.
    qDeleteAll(boxes_);
    boxes_.clear();
    qDeleteAll(checks_);
    checks_.clear();
    delete keyboardPicture_;
    keyboardPicture_ = nullptr;
    delete keyboardCheck_;
    keyboardCheck_ = nullptr;
    delete memoryPicture_;
    memoryPicture_ = nullptr;
    delete memoryCheck_;
    memoryCheck_ = nullptr;
    keyboardPresent_ = false;
    // Forgets which slots are listed, so the shown indices of the deleted boxes no longer map to
    // anything.
    setup_.clearShown();
    // Selection and drag state are reset too, so no index refers to a deleted box or a finished
    // drag.
    selectedSlot_ = -1;
    selectedPort_ = -1;
    dragPosition_ = -1;
    dragFromPort_ = -1;
    dragLabel_->hide();
    for (QScrollArea* p : panels_)
        p->hide();
    closeSubLists();
    for (PictureButton* b : ports_)
        if (b) b->hide();
    hint_->hide();
}

void Controller_view::init_controller_block() {
    qDebug() << "init_controller_block";
    // Only asks for a scan; its result is shown when finished reaches applyScan.
    scanner_->request();
}

bool Controller_view::scanning() const {
    return scanner_->busy();
}

bool Controller_view::waitForScan() {
    return scanner_->wait();
}

void Controller_view::applyScan(const DiscoveryScan& scan) {
    // Also keeps several quick requests from rebuilding the list one after another.
    if (scanner_->busy()) return; // a newer scan is under way: its result is the one shown
    // A rig switch asked for during this scan is made now, and its own scan gives the list; this
    // result is dropped.
    if (pendingRig_ != Rig::None) { // this result is of the transport being left
        const Rig rig = pendingRig_;
        pendingRig_ = Rig::None;
        switchRig(rig);
        return;
    }
    rebuildList(scan);
    // showAfterScan_ is set only by rescan_function; the page is not shown over a repeated-number
    // error.
    if (showAfterScan_ && !error_) show();
    showAfterScan_ = false;
    // completeAfterScan_ is set only by switchToVirtualRig: a rig switch that finds a set-up
    // already confirmed in the ini presses "Done" by itself.
    if (completeAfterScan_ && !error_) {
        // As on a start with hardware: a confirmed set-up found again needs no second "Done".
        const bool confirmed =
            QSettings(appPaths().boxIniPath, QSettings::IniFormat).value(BOX_STATUS_KEY).toBool();
        // Needs at least one listed controller, so an empty scan never confirms an empty set-up.
        if (confirmed && setup_.shownCount() > 0) setting_complete();
    }
    // Cleared after every rebuild, so only the first result after the switch can complete.
    completeAfterScan_ = false;
}

void Controller_view::rebuildList(const DiscoveryScan& scan) {
    // What the user set on the controllers listed so far and has not confirmed yet: a
    // rescan (a controller plugged in) keeps it for those that are still there.
    std::array<std::optional<BoxSetting>, MAX_CONTROLLER_BOXES> unsaved;
    // Keyed by slot, because the shown indices change when a controller is added or removed.
    for (int i = 0; i < setup_.shownCount(); ++i) {
        const int slot = setup_.slotOfShown(i);
        unsaved[slot] = setup_.box(slot);
    }
    // Runs after the unsaved settings are copied, since it clears the list of shown controllers
    // they are read from.
    clearList();
    error_ = false;
    notPermitted_ = scan.notPermitted;
    QSettings ini(appPaths().boxIniPath, QSettings::IniFormat);

    // Each controller number is read from the ini and the scan's per-family presence is recorded
    // before any check on it.
    for (int s = 0; s < MAX_CONTROLLER_BOXES; ++s) {
        const StoredPorts stored = readStoredPorts(ini, s);
        setup_.clearPresence(s);
        for (int f = 0; f < CONTROLLER_FAMILY_COUNT; ++f)
            setup_.setPresent(f, s, scan.present[s][f]);
        // On a repeated number the loop stops; boxes already made for lower numbers stay but are
        // hidden below.
        if (compare_connect(s)) break;
        const int family = setup_.firstFamily(s);
        // A number no family answered on gets no box.
        if (family < 0) continue;
        // Gives the new shown index, or a negative value when the slot is not listed; the index
        // places the box in the two columns of eight.
        const int n = setup_.addShown(s, family, stored);
        if (n < 0) continue;
        // The user's unconfirmed edits win over the ini's stored ports, but only while the
        // controller is still of the same family.
        if (unsaved[s] && unsaved[s]->boxtype == family) setup_.box(s) = *unsaved[s];
        auto* box = new ControllerBox(n, s, this);
        box->setGeometry(cfg::boxRect(n));
        box->setBoxtype(family);
        box->show();
        boxes_.append(box);
        auto* check = new QCheckBox(this);
        // The slot number as name is how set_check finds the controller whose box was ticked.
        check->setObjectName(QString::number(s));
        check->setGeometry(cfg::checkRect(n));
        check->setStyleSheet(QString::fromLatin1(kCheckStyle));
        check->setChecked(setup_.box(s).enabled);
        check->show();
        connect(check, &QCheckBox::stateChanged, this, &Controller_view::set_check);
        checks_.append(check);
        qDebug() << "init_controller_block: controller" << s << "family" << familyInfo(family)->debugWord
                 << "shown" << n;
    }

    if (error_) {
        // The list is not usable while two families claim one number.
        for (ControllerBox* b : boxes_)
            b->hide();
        for (QCheckBox* c : checks_)
            c->hide();
    }

    // The keyboard entry is left out while the list is unusable.
    keyboardPresent_ = scan.keyboard && !error_;
    if (keyboardPresent_) {
        keyboardPicture_ = new QLabel(this);
        keyboardPicture_->setObjectName(QStringLiteral("t20GT_image"));
        keyboardPicture_->setGeometry(cfg::KEYBOARD_PICTURE);
        keyboardPicture_->setPixmap(
            QPixmap(imagePath(QStringLiteral("Images/VKP_tr20_GT.png")))
                .scaled(cfg::KEYBOARD_PICTURE.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        keyboardPicture_->setToolTip(QStringLiteral("Tier 20 GT"));
        keyboardPicture_->show();
        keyboardCheck_ = new QCheckBox(this);
        keyboardCheck_->setObjectName(QStringLiteral("t20GT_check"));
        keyboardCheck_->setGeometry(cfg::KEYBOARD_CHECK);
        keyboardCheck_->setStyleSheet(QString::fromLatin1(kCheckStyle));
        keyboardCheck_->setChecked(true);
        keyboardCheck_->show();
    }
    // memoryModules_ comes from setbrawnmem, not from this scan; the box is placed below the
    // controllers listed by this rebuild.
    if (memoryModules_ > 0 && !error_) showMemoryBox();

    updatePermissionNotice();
    // On a repeated number the page stays on that warning and no rescan runs.
    if (error_) {
        rescanTimer_.stop();
        return;
    }
    // Memory modules and network controllers count as found, so a machine with only those gets no
    // "not found" warning.
    if (setup_.shownCount() == 0 && !keyboardPresent_ && memoryModules_ == 0 && network_.isEmpty()) {
        showWarning(Warning::NotFound);
        rescanTimer_.start();
        return;
    }
    rescanTimer_.stop();
    showWarning(Warning::None);
    // With only keyboard, memory or network entries there are no ports to show.
    if (setup_.shownCount() == 0) return;
    // The boxes are new on each rebuild, so these connections are never made twice.
    for (ControllerBox* b : boxes_)
        connect(b, &ControllerBox::box_true, this, &Controller_view::edit_box);
    hint_->show();
    init_device_view();
    // The first listed controller is selected at once, which also sets boxtype_ and styles its
    // ports.
    edit_box(0);
}

// Returns true, and sets error_ with the warning, only when setup_ reports another family on the
// same controller number.
bool Controller_view::compare_connect(int slot) {
    if (!setup_.numberRepeated(slot)) return false;
    qWarning() << "compare_connect: controller number" << slot << "is repeated";
    error_ = true;
    showWarning(Warning::Repeated);
    return true;
}

void Controller_view::showWarning(Warning w) {
    // Recorded even for None, so retranslate can replay the current warning with new words.
    warning_kind_ = w;
    switch (w) {
    case Warning::None:
        warning_->hide();
        break;
    case Warning::NotFound:
        warning_->setMessage(tr("Could not search controller."));
        break;
    case Warning::Repeated:
        warning_->setMessage(tr("Controller number is repeated"));
        break;
    }
    if (w == Warning::None) return;
    // The virtual rig is offered only while it is not already in use.
    warning_->setVirtualRigOffered(!discovery_->virtualRigActive());
    warning_->show();
    warning_->raise();
}

// The same notice goes either into the warning panel or under the ports; it is empty when every
// found controller could be opened.
void Controller_view::updatePermissionNotice() {
    QString text;
    if (!notPermitted_.isEmpty())
        text = tr("A controller was found, but this user is not allowed to open it:\n%1\n"
                  "To fix this, run %2, then unplug the controller, plug it in again and press \"Rescan\".")
                   .arg(notPermitted_.join(QLatin1Char('\n')), permissionFixCommand());
    warning_->setPermissionNotice(text);
    // With the warning panel hidden the same words go under the port area.
    permissionLine_->setText(text);
    // The line shows only when no warning panel covers the page.
    permissionLine_->setVisible(!text.isEmpty() && warning_kind_ == Warning::None);
    // isVisibleTo(this) reflects the call above even while the page itself is hidden, so the
    // button follows the line.
    permissionRescan_->setVisible(permissionLine_->isVisibleTo(this));
}

// The loop only logs; the page is shown and raised before the new scan's result arrives.
void Controller_view::flash_cmd() {
    qDebug() << "flash_cmd";
    for (int i = 0; i < boxes_.size(); ++i)
        qDebug() << "flash_cmd1" << i;
    init_controller_block();
    show();
    raise();
}

// The page is shown again when this scan ends, unless it finds a repeated number.
void Controller_view::rescan_function() {
    qDebug() << "rescan_function";
    showAfterScan_ = true;
    init_controller_block();
}

void Controller_view::use_virtual_rig() {
    switchRig(Rig::Virtual);
}

void Controller_view::use_real_hardware() {
    switchRig(Rig::Hardware);
}

// The transport is replaced only while no scan uses it: asked for during a scan, the switch
// is made when the scan ends, so the window never waits for a scan (nor for a box that
// holds one up).
void Controller_view::switchRig(Rig rig) {
    if (scanner_->busy()) {
        qDebug() << "switchRig: after the scan under way";
        // Only the last rig asked for is kept; applyScan makes the switch and drops that scan's
        // result.
        pendingRig_ = rig;
        return;
    }
    if (rig == Rig::Virtual)
        switchToVirtualRig();
    else
        switchToRealHardware();
}

void Controller_view::switchToVirtualRig() {
    // A transport that cannot be enabled leaves everything as it was.
    if (!discovery_->enableVirtualRig()) return;
    {
        // The block ends the QSettings, whose destructor writes the value out, before the new scan
        // starts.
        QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
        const QString kept = ini.value(QLatin1String(VIRTUAL_RIG_KEY)).toString().trimmed();
        // A rig name the user set is kept; an empty, "0" or "false" value becomes "default".
        if (kept.isEmpty() || kept == QLatin1String("0") || kept == QLatin1String("false"))
            ini.setValue(QLatin1String(VIRTUAL_RIG_KEY), QStringLiteral("default"));
    }
    setbrawnmem(MEMORY_INIT_CODE); // the rig's simulated memory modules
    realHardware_->show();
    // The scan about to start may confirm a stored set-up by itself (see applyScan).
    completeAfterScan_ = true;
    flash_cmd();
}

void Controller_view::switchToRealHardware() {
    // Writing "0" makes later starts use real hardware.
    if (!discovery_->enableRealHardware()) return;
    QSettings(appPaths().fanIniPath, QSettings::IniFormat)
        .setValue(QLatin1String(VIRTUAL_RIG_KEY), QStringLiteral("0"));
    realHardware_->hide();
    setbrawnmem(MEMORY_INIT_CODE); // the memory modules of the real service, if any
    flash_cmd();
}

// ---- selecting a box and a port ----------------------------------------------------------

void Controller_view::edit_box(int shownIndex) {
    // A shown index with no slot behind it is ignored.
    const int slot = setup_.slotOfShown(shownIndex);
    if (slot < 0) return;
    qDebug() << "edit_box" << shownIndex << "controller" << slot;
    // The previous box is deselected and, if its controller is still there, all its ports go dark.
    if (selectedSlot_ >= 0) {
        const int old = setup_.shownIndexOfSlot(selectedSlot_);
        if (old >= 0 && old < boxes_.size()) boxes_[old]->setSelected(false);
        if (setup_.presentAnywhere(selectedSlot_)) allPortsOff(selectedSlot_);
    }
    selectedSlot_ = slot;
    if (shownIndex < boxes_.size()) boxes_[shownIndex]->setSelected(true);
    // boxtype_ decides which picture panel and which sub-lists this controller offers.
    boxtype_ = setup_.box(slot).boxtype;
    // No port is selected after a switch, so the panels stay hidden until a port is pressed.
    selectedPort_ = -1;
    for (QScrollArea* p : panels_)
        p->hide();
    closeSubLists();
    set_box(slot);
    update();
}

void Controller_view::init_device_view() {
    // The five ports are made on the first call only; their object names, "1" to "5", are read
    // back by choose_device_box.
    if (!ports_[0]) {
        for (int i = 0; i < PORTS_PER_BOX; ++i) {
            auto* b = new PictureButton(QString::number(i + 1), this);
            b->setObjectName(QString::number(i + 1));
            b->setGeometry(cfg::portRect(i));
            b->setFont(arial(16));
            b->setStyleSheet(QString::fromLatin1(kPortStyle));
            connect(b, &QPushButton::pressed, this, &Controller_view::choose_device_box);
            // A press on a port that carries a device starts a drag off it (see
            // choose_device_box).
            b->onMove = [this](QPoint g) { dragMoved(g); };
            b->onRelease = [this](QPoint g) { dragReleased(g); };
            ports_[i] = b;
        }
    }
    for (PictureButton* b : ports_) {
        // Raised because boxes and check boxes made by later scans would otherwise stack above
        // them.
        b->show();
        b->raise();
    }
}

// The family's folder, the position and ".png"; an unknown family gives an empty path.
QString Controller_view::picturePath(int boxtype, int position) const {
    const FamilyInfo* f = familyInfo(boxtype);
    if (!f) return QString();
    return imagePath(QString::fromLatin1(f->pictureFolder) + QString::number(position) +
                     QStringLiteral(".png"));
}

// port is 1..5, as shown on the button; it is also the label put back on it.
void Controller_view::styleEmptyPort(int port, bool highlighted) {
    PictureButton* b = ports_[port - 1];
    b->setText(QString::number(port));
    b->setToolTip(QString());
    b->setStyleSheet(QString::fromLatin1(highlighted ? kPortSelectedStyle : kPortStyle));
}

void Controller_view::set_box(int slot) {
    // Does nothing before the ports exist or for a slot setup_ does not accept.
    if (!setup_.validSlot(slot) || !ports_[0]) return;
    const BoxSetting& b = setup_.box(slot);
    for (int p = 0; p < PORTS_PER_BOX; ++p) {
        PictureButton* button = ports_[p];
        // A non-zero position means a device is placed; its picture fills the button through
        // border-image and its name becomes the tool tip.
        if (b.positions[p] != 0) {
            button->setText(QString());
            button->setToolTip(b.names[p]);
            button->setStyleSheet(QStringLiteral("QPushButton{border-image:url(\"%1\");border-radius: 6px;}")
                                      .arg(picturePath(b.boxtype, b.positions[p])));
        } else {
            // An empty port is red only when it is this controller's selected port.
            styleEmptyPort(p + 1, selectedSlot_ == slot && selectedPort_ == p + 1);
        }
    }
    update();
}

void Controller_view::choose_device_box() {
    // Runs on press, not click, so a drag can start from the same press.
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button || selectedSlot_ < 0) return;
    const int port = button->objectName().toInt();
    if (port < 1 || port > PORTS_PER_BOX) return;
    qDebug() << "choose_device_box" << port;
    selectedPort_ = port;
    const BoxSetting& b = setup_.box(selectedSlot_);
    // Empty ports are restyled so only the pressed one is red; ports with devices keep their
    // pictures.
    for (int p = 1; p <= PORTS_PER_BOX; ++p)
        if (b.positions[p - 1] == 0) styleEmptyPort(p, p == port);
    // Light the chosen port on the hardware and darken the other four.
    lightPort(selectedSlot_, b.boxtype, port - 1, 1);
    for (int p = 0; p < PORTS_PER_BOX; ++p)
        if (p != port - 1) lightPort(selectedSlot_, b.boxtype, p, 0);
    show_list_view();
    // A port that carries a device can be dragged off again.
    if (b.positions[port - 1] != 0) {
        dragFromPort_ = port;
        dragPosition_ = -1;
        dragPixmap_ = QPixmap(picturePath(b.boxtype, b.positions[port - 1]));
    }
    update();
}

void Controller_view::lightPort(int slot, int family, int port, int on) {
    // Guards the index into workers_, whose size is the number of controllers.
    if (slot < 0 || slot >= MAX_CONTROLLER_BOXES) return;
    sendcmdthread* w = workers_[slot];
    // By name, the arguments copied by Qt: ThreadSanitizer then sees no data of ours cross.
    QMetaObject::invokeMethod(w, "select", Qt::QueuedConnection, Q_ARG(int, family), Q_ARG(int, slot),
                              Q_ARG(int, port), Q_ARG(int, on));
}

void Controller_view::allPortsOff(int slot) {
    const int family = setup_.box(slot).boxtype;
    for (int p = 0; p < PORTS_PER_BOX; ++p)
        lightPort(slot, family, p, 0);
}

// ---- the picture panels and dragging -------------------------------------------------------

int Controller_view::panelOf(int boxtype) {
    // Families 3 and up share the last panel; a negative family falls back to the first.
    return boxtype >= 3 ? 3 : qMax(0, boxtype);
}

void Controller_view::buildPanels() {
    // All four scroll areas share PICTURE_PANEL; show_list_view keeps one of them visible.
    for (int i = 0; i < 4; ++i) {
        const int boxtype = kPanelBoxtype[i];
        auto* area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("panel%1").arg(boxtype));
        area->setGeometry(cfg::PICTURE_PANEL);
        area->setStyleSheet(QString::fromLatin1(kPanelStyle));
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->verticalScrollBar()->setStyleSheet(QString::fromLatin1(kScrollBarStyle));
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("panel_content"));
        // Entry 0 of the list is not a picture: buttons run from position 1 to the last entry.
        const QStringList& list = deviceListOfBoxtype(boxtype);
        const int last = list.size() - 1;
        // The height is the last picture's bottom plus 20: with 7 pictures, position 7 sits in row
        // 2 at y 190, bottom 269, giving 289; the width leaves 14 pixels for the 12-pixel scroll
        // bar.
        content->setFixedSize(cfg::PICTURE_PANEL.width() - 14, cfg::pictureRect(last).bottom() + 20);
        for (int k = 1; k <= last; ++k) {
            const QRect r = cfg::pictureRect(k);
            auto* b = new PictureButton(content);
            // The position as name is read back by choose_device_num and loadPanelPictures.
            b->setObjectName(QString::number(k));
            b->setGeometry(r);
            b->setStyleSheet(QString::fromLatin1(kPictureStyle));
            b->setIconSize(QSize(r.width() - 4, r.height() - 4));
            b->setToolTip(list.at(k));
            connect(b, &QPushButton::pressed, this, &Controller_view::choose_device_num);
            b->onMove = [this](QPoint g) { dragMoved(g); };
            b->onRelease = [this](QPoint g) { dragReleased(g); };
            auto* name = new QLabel(content);
            // The caption lies over the lower part of the 80-pixel picture.
            name->setGeometry(r.x(), r.y() + 60, 80, 20);
            name->setAlignment(Qt::AlignCenter);
            name->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
            lw::fitCaption(name, list.at(k), arial(7));
            // Presses on the caption reach the picture button under it.
            name->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        area->setWidget(content);
        area->hide();
        panels_[i] = area;
    }
}

// A panel's pictures are read the first time it is shown: reading the four panels' pictures
// at start took a tenth of a second before the window could be painted.
void Controller_view::loadPanelPictures(int panel) {
    // Each panel is read once; later calls return at once.
    if (panelPicturesRead_[panel]) return;
    panelPicturesRead_[panel] = true;
    const int boxtype = kPanelBoxtype[panel];
    const int last = deviceListOfBoxtype(boxtype).size() - 1;
    for (int k = 1; k <= last; ++k)
        if (auto* b = panels_[panel]->widget()->findChild<QPushButton*>(QString::number(k), Qt::FindDirectChildrenOnly))
            b->setIcon(QIcon(picturePath(boxtype, k)));
}

void Controller_view::show_list_view() {
    // Shown only after a port press, since a drop needs a selected port.
    const int shown = panelOf(boxtype_);
    loadPanelPictures(shown);
    for (int i = 0; i < 4; ++i)
        panels_[i]->setVisible(i == shown);
    panels_[shown]->raise();
    // An open sub-list is refreshed because boxtype_ may have changed since it was filled.
    if (dxListOpen_ || caseListOpen_) refreshSubList();
    showNetworkBox();
}

void Controller_view::buildSubLists() {
    // Index 0 is the Glacio DX list and index 1 the Vaultcase list; both lie over the picture
    // panel at SUB_LIST.
    for (int s = 0; s < 2; ++s) {
        auto* list = new QWidget(this);
        list->setObjectName(s == 0 ? QStringLiteral("dx_list") : QStringLiteral("case_list"));
        list->setAttribute(Qt::WA_StyledBackground);
        list->setStyleSheet(
            QStringLiteral("#%1{background-color: rgb(52, 20, 20); border: 1px solid rgb(160, 30, 30);"
                           "border-radius: 6px;}")
                .arg(list->objectName()));
        list->setGeometry(cfg::SUB_LIST);
        subListTitles_[s] = new QLabel(list);
        subListTitles_[s]->setGeometry(10, 4, 230, 22);
        subListTitles_[s]->setStyleSheet(QStringLiteral("color: white;"));
        auto* close = new QPushButton(QStringLiteral("\u2715"), list);
        close->setObjectName(QStringLiteral("close_list"));
        close->setGeometry(cfg::SUB_LIST.width() - 28, 4, 22, 22);
        close->setStyleSheet(
            QStringLiteral("QPushButton{color: white; background: transparent; border: none;}"
                           "QPushButton:hover{color: rgb(255, 80, 80);}"));
        connect(close, &QPushButton::clicked, this, &Controller_view::closeSubLists);
        for (int i = 0; i < 2; ++i) {
            auto* b = new PictureButton(list);
            b->setGeometry(25 + i * 130, 32, cfg::PICTURE_SIZE + 20, cfg::PICTURE_SIZE + 20);
            b->setStyleSheet(QString::fromLatin1(kPictureStyle));
            b->setIconSize(QSize(cfg::PICTURE_SIZE + 16, cfg::PICTURE_SIZE + 16));
            connect(b, &QPushButton::pressed, this, [this, s, i] {
                // Reads the part at press time, as refreshSubList last filled it; a part without a
                // position starts no drag.
                const PairPart& part = offered_[s][i];
                if (part.position <= 0) return;
                const QString folder =
                    s == 0 ? QStringLiteral("Images/DX/") : QStringLiteral("Images/Vaultcase/");
                const int picture =
                    (part.code == DEVICE_GLACIO_RGB || part.code == DEVICE_VAULTCASE_TOP) ? 1 : 2;
                qDebug() << "sub-list part" << part.name << "position" << part.position;
                startDrag(part.position, QPixmap(imagePath(folder + QString::number(picture) + ".png")));
            });
            b->onMove = [this](QPoint g) { dragMoved(g); };
            b->onRelease = [this](QPoint g) { dragReleased(g); };
            subParts_[s][i] = b;
            subPartLabels_[s][i] = new QLabel(list);
            subPartLabels_[s][i]->setGeometry(10 + i * 130, 134, 130, 40);
            subPartLabels_[s][i]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            subPartLabels_[s][i]->setStyleSheet(QStringLiteral("color: white;"));
        }
        list->hide();
        subLists_[s] = list;
    }
}

void Controller_view::openSubList(bool dx) {
    dxListOpen_ = dx;
    caseListOpen_ = !dx;
    // The other list is hidden and this one filled before it appears, so stale parts never show.
    subLists_[dx ? 1 : 0]->hide();
    refreshSubList();
    subLists_[dx ? 0 : 1]->show();
    subLists_[dx ? 0 : 1]->raise();
}

void Controller_view::closeSubLists() {
    dxListOpen_ = caseListOpen_ = false;
    for (QWidget* l : subLists_)
        if (l) l->hide();
}

void Controller_view::refreshSubList() {
    // With neither list open this fills the Vaultcase list; every caller first checks that one is
    // open.
    const int s = dxListOpen_ ? 0 : 1;
    const bool dx = s == 0;
    const std::array<PairPart, 2> parts = setup_.pairParts(boxtype_, dx);
    const QString folder = dx ? QStringLiteral("Images/DX/") : QStringLiteral("Images/Vaultcase/");
    for (int i = 0; i < 2; ++i) {
        offered_[s][i] = parts[i];
        const bool first = parts[i].code == DEVICE_GLACIO_RGB || parts[i].code == DEVICE_VAULTCASE_TOP;
        subParts_[s][i]->setIcon(QIcon(imagePath(folder + (first ? "1.png" : "2.png"))));
        subParts_[s][i]->setToolTip(parts[i].name);
        // A part with no position cannot be pressed, so its lambda never starts a drag.
        subParts_[s][i]->setEnabled(parts[i].position > 0);
        const QString name = dx ? timelineName(parts[i].code, true) : parts[i].name;
        // Each part shows its name and how many are placed, as setup_ counts them.
        lw::fitCaption(subPartLabels_[s][i], tr("%1\nplaced: %2").arg(name).arg(parts[i].placed), arial(8));
    }
    lw::fitCaption(subListTitles_[s], dx ? QString::fromLatin1(COMPOSITE_DX) : QString::fromLatin1(COMPOSITE_CASE),
                   arial(10));
}

void Controller_view::choose_device_num() {
    QObject* s = sender();
    if (!s) return;
    // The position is the picture button's object name, set in buildPanels.
    const int position = s->objectName().toInt();
    const QString name = deviceAtPosition(boxtype_, position);
    qDebug() << "choose_device_num" << position << name;
    if (name.isEmpty() || position <= 0) return;
    // A composite entry opens its sub-list instead of starting a drag.
    if (name == QLatin1String(COMPOSITE_DX) || name == QLatin1String(COMPOSITE_CASE)) {
        openSubList(name == QLatin1String(COMPOSITE_DX));
        return;
    }
    closeSubLists();
    startDrag(position, QPixmap(picturePath(boxtype_, position)));
}

void Controller_view::startDrag(int position, const QPixmap& picture) {
    // Clearing dragFromPort_ makes the release place this picture rather than empty a port.
    dragPosition_ = position;
    dragFromPort_ = -1;
    dragPixmap_ = picture;
}

void Controller_view::dragMoved(QPoint global) {
    // Moves are ignored unless a press started a drag.
    if (dragPosition_ <= 0 && dragFromPort_ <= 0) return;
    // The buttons sit in panels and sub-lists, so the global point is mapped into the page's own
    // coordinates, which the port drop squares use.
    dragPoint_ = mapFromGlobal(global);
    move_device_lbl(dragPosition_, dragPoint_);
}

void Controller_view::move_device_lbl(int position, QPoint pos) {
    Q_UNUSED(position);
    // The pixmap is scaled once, on the first move of a drag; the label is hidden again at
    // release.
    if (!dragLabel_->isVisible()) {
        dragLabel_->setPixmap(
            dragPixmap_.scaled(dragLabel_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        dragLabel_->show();
    }
    // The picture hangs centred under the mouse, whose point decides the drop.
    dragLabel_->move(pos - QPoint(cfg::PICTURE_SIZE / 2, cfg::PICTURE_SIZE / 2));
    dragLabel_->raise();
}

void Controller_view::dragReleased(QPoint global) {
    if (dragPosition_ <= 0 && dragFromPort_ <= 0) return;
    dragPoint_ = mapFromGlobal(global);
    released_device_num();
}

void Controller_view::released_device_num() {
    dragLabel_->hide();
    const QPoint p = dragPoint_;
    // A drag off a port empties it only when released outside that port's drop square; the clear
    // happens before the panel's drop branch can run.
    if (dragFromPort_ > 0) {
        const int port = dragFromPort_;
        dragFromPort_ = -1;
        // The square is 5 pixels wider than the port on every side with open edges: for port 1 at
        // (680, 500), a point counts when 675 < x < 755 and 495 < y < 575.
        if (selectedSlot_ >= 0 && !cfg::insidePortDrop(port - 1, p)) {
            qDebug() << "released_device_num: port" << port << "emptied";
            setup_.clearPort(selectedSlot_, port - 1);
            set_box(selectedSlot_);
            if (dxListOpen_ || caseListOpen_) refreshSubList();
        }
        return;
    }
    const int position = dragPosition_;
    dragPosition_ = -1;
    if (position <= 0 || selectedSlot_ < 0) return;
    // The first port whose drop square holds the point takes the device; a drop elsewhere places
    // nothing.
    for (int i = 0; i < PORTS_PER_BOX; ++i) {
        if (cfg::insidePortDrop(i, p)) {
            currentIndex(i + 1, position);
            break;
        }
    }
    // The placed counts in an open sub-list change with every drop.
    if (dxListOpen_ || caseListOpen_) refreshSubList();
}

void Controller_view::currentIndex(int port, int position) {
    if (selectedSlot_ < 0 || port < 1 || port > PORTS_PER_BOX) return;
    qDebug() << "currentIndex port" << port << "position" << position;
    // The buttons are redrawn only when setup_ accepts the assignment.
    if (setup_.assign(selectedSlot_, port - 1, position)) set_box(selectedSlot_);
}

// ---- check boxes, memory modules ---------------------------------------------------------

void Controller_view::set_check(int state) {
    auto* check = qobject_cast<QCheckBox*>(sender());
    if (!check) return;
    // The object name is a slot number, or MEMORY_CHECK_NAME for the memory check box.
    const int slot = check->objectName().toInt();
    const bool on = state == Qt::Checked;
    qDebug() << "set_check" << slot << on;
    // With at most one listed controller every change, the memory box's included, is put back; the
    // blocker keeps that from calling set_check again.
    if (setup_.shownCount() <= 1) {
        // A single controller cannot be switched off: the tick goes back.
        const bool was = slot == MEMORY_CHECK_NAME ? memoryEnabled_ : setup_.box(slot).enabled;
        if (on != was) {
            const QSignalBlocker block(check);
            check->setChecked(was);
        }
        return;
    }
    if (slot == MEMORY_CHECK_NAME) {
        memoryEnabled_ = on;
    } else if (setup_.presentAnywhere(slot)) {
        setup_.box(slot).enabled = on;
        if (dxListOpen_ || caseListOpen_) refreshSubList();
    }
}

void Controller_view::setbrawnmem(int code) {
    // A negative count from the discovery is taken as no modules.
    memoryModules_ = qMax(0, discovery_->memoryModules(code));
    qDebug() << "brawnmem_init" << code << memoryModules_;
    emit set_brawnmem(code);
    // Without modules the memory widgets are deleted and memory is off, so setting_complete
    // reports it disabled.
    if (memoryModules_ <= 0) {
        delete memoryPicture_;
        memoryPicture_ = nullptr;
        delete memoryCheck_;
        memoryCheck_ = nullptr;
        memoryEnabled_ = false;
        return;
    }
    showMemoryBox();
    // Memory modules are something found: the page is no longer empty.
    if (warning_kind_ == Warning::NotFound) {
        rescanTimer_.stop();
        showWarning(Warning::None);
    }
}

QVector<int> Controller_view::memoryLeds() const {
    QVector<int> leds = discovery_->memoryModuleLeds();
    // resize cuts the list to the count from setbrawnmem, or pads it with zeros.
    leds.resize(memoryModules_); // a module whose count is not known gets no container
    return leds;
}

void Controller_view::showMemoryBox() {
    // Made once; later calls only move it and reset its picture, and the check box keeps its
    // state.
    if (!memoryPicture_) {
        memoryPicture_ = new QLabel(this);
        memoryPicture_->setObjectName(QStringLiteral("brawnmem_image"));
        memoryPicture_->setToolTip(QStringLiteral("BRAWNMEM"));
        memoryCheck_ = new QCheckBox(this);
        memoryCheck_->setObjectName(QString::number(MEMORY_CHECK_NAME));
        memoryCheck_->setStyleSheet(QString::fromLatin1(kCheckStyle));
        memoryCheck_->setChecked(true);
        memoryEnabled_ = true;
        connect(memoryCheck_, &QCheckBox::stateChanged, this, &Controller_view::set_check);
    }
    // Beside the controller list's second column, below its last controller.
    memoryPicture_->setGeometry(cfg::memoryPicture(setup_.shownCount()));
    memoryPicture_->setPixmap(
        QPixmap(imagePath(QStringLiteral("Images/BRAWNMEM.png")))
            .scaled(memoryPicture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    memoryCheck_->setGeometry(cfg::memoryCheck(setup_.shownCount()));
    memoryPicture_->show();
    memoryCheck_->show();
}

void Controller_view::setNetworkDevices(const QVector<NetworkDevice>& devices) {
    network_.clear();
    // A controller reporting no LEDs is left out of the list and the count.
    for (const NetworkDevice& d : devices)
        if (d.leds > 0) network_.append(d);
    showNetworkBox();
    // Network controllers are something found: the page is no longer empty.
    if (!network_.isEmpty() && warning_kind_ == Warning::NotFound) {
        rescanTimer_.stop();
        showWarning(Warning::None);
    }
}

QVector<NetworkDevice> Controller_view::networkDevices() const {
    // Unticking the box drops every network controller from the set-up at once.
    return networkCheck_->isChecked() ? network_ : QVector<NetworkDevice>();
}

void Controller_view::showNetworkBox() {
    networkBox_->setVisible(!network_.isEmpty());
    if (network_.isEmpty()) return;
    networkCheck_->setText(tr("Network"));
    QStringList lines;
    for (const NetworkDevice& d : network_) {
        // The text caps the count at MAX_LEDS, the most a map can show.
        const QString line = tr("%1: %2 LEDs").arg(d.name, QString::number(std::min(d.leds, MAX_LEDS)));
        lines << line;
    }
    // One line per controller while they fit, else side by side.
    const QString text = lines.join(lines.size() <= 3 ? QStringLiteral("\n") : QStringLiteral(" · "));
    lw::fitCaption(networkList_, text, arial(10), networkList_->geometry());
    networkList_->setToolTip(lines.join(QLatin1Char('\n')));
    networkBox_->raise();
}

// ---- completing ----------------------------------------------------------------------------

void Controller_view::setting_complete() {
    qDebug() << "setting_complete";
    DeviceCounters& counters = deviceCounters();
    ControllerSetup::Extras extras;
    // The keyboard counts only when found and its box is still ticked.
    extras.keyboard = keyboardPresent_ && keyboardCheck_ && keyboardCheck_->isChecked();
    extras.memoryEnabled = memoryEnabled_;
    // With memory on, the module count is read again so the set-up gets the current count.
    if (memoryEnabled_) setbrawnmem(MEMORY_INIT_CODE);
    extras.memoryModules = memoryModules_;
    extras.networkDevices = networkDevices().size();

    QSettings ini(appPaths().boxIniPath, QSettings::IniFormat);
    // setup_ writes the confirmed set-up to the box ini and fills counters, then says whether the
    // pairs are complete.
    const SetupOutcome outcome = setup_.complete(ini, extras, counters);
    if (ini.status() != QSettings::NoError)
        qWarning() << "setting_complete: could not write" << ini.fileName() << ini.status();

    // Every listed port goes dark again.
    for (int i = 0; i < setup_.shownCount(); ++i)
        allPortsOff(setup_.slotOfShown(i));
    selectedPort_ = -1;
    if (selectedSlot_ >= 0) set_box(selectedSlot_);

    qDebug() << "setting_complete: rows" << counters.rows << "outcome" << int(outcome);
    switch (outcome) {
    // Nothing placed: the page stays open with no message.
    case SetupOutcome::NothingPlaced:
        return;
    case SetupOutcome::DxIncomplete:
    case SetupOutcome::CaseIncomplete:
    case SetupOutcome::BothIncomplete:
        // The outcome is kept so retranslate can rebuild the warning text in another language.
        pairOutcome_ = outcome;
        lw::fitCaption(pairText_, pairWarningText(), arial(11), QRect(10, 66, 380, 90));
        pairWarning_->show();
        pairWarning_->raise();
        return;
    case SetupOutcome::Complete:
        break;
    }
    // The network controllers confirmed with it: a later start builds their rows at once.
    writeStoredNetworkDevices(ini, networkDevices());
    pairWarning_->hide();
    LightProject::instance().deviceCount = counters.rows;
    emit controller_close();
    // The pair counters are cleared only after the close signal has gone out with them.
    counters.dxWaterBlocks = counters.dxFans = 0;
    counters.caseTops = counters.caseBottoms = 0;
    closeSubLists();
}

QString Controller_view::pairWarningText() const {
    const QString dx = tr("Please put on the Glacio DX water block and Glacio DX fans to the controller.");
    const QString vc = tr(
        "Please put on Vaultcase 350P top LED strip light and bottom  LED \nstrip light to the controller.");
    // Any other outcome gives no text.
    switch (pairOutcome_) {
    case SetupOutcome::DxIncomplete:
        return dx;
    case SetupOutcome::CaseIncomplete:
        return vc;
    case SetupOutcome::BothIncomplete:
        return dx + QStringLiteral("\n\n") + vc;
    default:
        return QString();
    }
}

void Controller_view::close_DX_waring() {
    pairWarning_->hide();
}

void Controller_view::button_status() {
    // Set on every "Done" click, whatever setting_complete decided.
    donePressed_ = true;
}

void Controller_view::retranslate() {
    // Each caption gets a room to fit in; "Done"'s is larger than the button, so fitCaption can
    // use the space around it.
    lw::fitCaption(done_, tr("Done"), arial(18), QRect(920, 596, 160, 68));
    lw::fitCaption(realHardware_, tr("Use real hardware"), arial(10), cfg::REAL_HARDWARE_ROOM);
    lw::fitCaption(permissionRescan_, tr("Rescan"), arial(10), QRect(1055, 674, 140, 40));
    lw::fitCaption(hint_,
                   tr("Choose a controller on the left and click one of its ports: the port lights up red. "
                      "Then drag a device picture onto the port; drag it off the port to empty it."),
                   arial(11, true), QRect(290, 6, 510, 82));
    // Puts the current warning's text in the new language; None just hides the panel again.
    showWarning(warning_kind_);
    warning_->retranslate();
    updatePermissionNotice();
    // An open pair warning and sub-list are refilled too, since their texts come from tr.
    if (pairWarning_->isVisible()) lw::fitCaption(pairText_, pairWarningText(), arial(11), QRect(10, 66, 380, 90));
    if (dxListOpen_ || caseListOpen_) refreshSubList();
}

// ---- accessors for the tests -------------------------------------------------------------

QWidget* Controller_view::portButton(int port) const {
    // Ports are numbered 1 to 5 as on the page; other numbers give null.
    return port >= 1 && port <= PORTS_PER_BOX ? ports_[port - 1] : nullptr;
}

QWidget* Controller_view::pictureButton(int boxtype, int position) const {
    if (!familyInfo(boxtype)) return nullptr;
    // A position with no button in the family's panel gives null.
    return panels_[panelOf(boxtype)]->widget()->findChild<QWidget*>(QString::number(position),
                                                                    Qt::FindDirectChildrenOnly);
}

QWidget* Controller_view::subListPart(bool dx, int index) const {
    return index == 0 || index == 1 ? subParts_[dx ? 0 : 1][index] : nullptr;
}

// ---- painting ------------------------------------------------------------------------------

void Controller_view::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The background is drawn at 1590 by 890, larger than the page, so its right and bottom parts
    // are cut off.
    if (!background_.isNull()) p.drawPixmap(0, 0, cfg::BACKGROUND_WIDTH, cfg::BACKGROUND_HEIGHT, background_);
    // The controller picture and connector belong to a selected controller whose ports are on
    // screen.
    if (selectedSlot_ < 0 || !ports_[0] || !ports_[0]->isVisible()) return;
    if (!controllerPicture_.isNull()) p.drawPixmap(cfg::CONTROLLER_PICTURE, controllerPicture_);
    if (selectedPort_ >= 1 && selectedPort_ <= PORTS_PER_BOX) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(200, 0, 0), 6, Qt::SolidLine, Qt::RoundCap));
        // Port 1's line runs from its top edge (714, 500) up to the socket at (714, 442), 22
        // pixels above the picture's bottom; port 4's runs from (344, 160) down to (344, 217).
        p.drawLine(cfg::portEdgeOf(selectedPort_ - 1), cfg::socketOf(selectedPort_ - 1));
    }
}

#include "app/mainwindow.h"
#include "layout/caption.h"

#include "app/networklighting.h"

#include "core/appglobals.h"
#include "app/autoupdatecheck.h"
#include "app/companion.h"
#include "project/dataprocessing.h"
#include "app/dialogs.h"
#include "app/editorkeys.h"
#include "app/palette.h"
#include "audio/songplayer.h"
#include "devices/hotplug.h"
#include "devices/memorylighting.h"
#include "layout/canvaslayout.h"
#include "layout/canvaswiring.h"
#include "layout/controller_view.h"
#include "layout/controllersetup.h"
#include "layout/devicecanvas.h"
#include "layout/time_device_name.h"
#include "playback/cmd_compute.h"
#include "timeline/timebar.h"
#include "timeline/timeruler.h"
#include "timeline/waveformstrip.h"
#include "playback/cmd_compute.h"
#include "core/lightproject.h"
#include "timeline/transforms.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>

namespace {

const char* const SCROLLBAR_STYLE =
    "QScrollBar:horizontal{height:5px;background:transparent;margin:0px;}"
    "QScrollBar:vertical{width:5px;background:transparent;margin:0px;}"
    "QScrollBar::handle{background:rgba(150,0,0,255);border-radius:1.9px;}"
    "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}"
    "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}";

// The six template buttons: object name, picture, label key.
struct PanelEntry {
    const char* name;
    const char* image;
    const char* label;
};
const PanelEntry TEMPLATE_BUTTONS[] = {
    {"wavebtn", "Images/Wave.png", QT_TRANSLATE_NOOP("MainWindow", "Wave")},
    {"pulsebtn", "Images/Pulse.png", QT_TRANSLATE_NOOP("MainWindow", "Pulse")},
    {"tempo1btn", "Images/Tempo 1.png", QT_TRANSLATE_NOOP("MainWindow", "Tempo 1")},
    {"tempo1btn2", "Images/Tempo 2.png", QT_TRANSLATE_NOOP("MainWindow", "Tempo 2")},
    {"motionbtn", "Images/Motion.png", QT_TRANSLATE_NOOP("MainWindow", "Motion")},
    {"heapupbtn", "Images/heap up.png", QT_TRANSLATE_NOOP("MainWindow", "Heap Up")},
};
const PanelEntry FUNCTION_BUTTONS[] = {
    {"0", "Images/Clockwise.png", QT_TRANSLATE_NOOP("MainWindow", "Clockwise")},
    {"1", "Images/Counter.png", QT_TRANSLATE_NOOP("MainWindow", "  Counter\nClockwise")},
    {"2", "Images/Cycle +.png", QT_TRANSLATE_NOOP("MainWindow", "Rotate +")},
    {"3", "Images/Cycle -.png", QT_TRANSLATE_NOOP("MainWindow", "Rotate -")},
    {"5", "Images/Gradual.png", QT_TRANSLATE_NOOP("MainWindow", "Gradual")},
    {"6", "Images/auto_on.png", QT_TRANSLATE_NOOP("MainWindow", "Add Object")},
};
const char* const BLOCK_TIMES[] = {"0.04(s)", "0.2(s)", "0.4(s)", "0.6(s)", "0.8(s)", "1.0(s)"};

// The play button, the "Timeline" caption and the block-length selector sit at the right
// end of the ruler's line; the ruler stops where they begin.
constexpr int PLAY_GROUP_WIDTH = 220;
constexpr int TRACK_LEFT = 182; // the name list's width: the ruler and the tracks start here

// Languages whose panel labels run long use the smaller point sizes.
// The file buttons at the top of the tool panel: 40 x 40 in one row as designed.
constexpr int FILE_BUTTONS = 4;
constexpr int PANEL_LEFT = 5, PANEL_RIGHT = 180, FILE_TOP = 45, FILE_SIZE = 40, FILE_GAP = 5;
constexpr int MUSIC_TOP = 95; // the music button's designed row
// What a panel button's frame and a little air take from its width.
constexpr int BUTTON_CHROME = 6;

using lw::imagePath;

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    // 1. The frame.
    setWindowTitle(QStringLiteral("Lumaweave"));
    setObjectName(QStringLiteral("MainWindow"));
    setFocusPolicy(Qt::ClickFocus);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(lw::WINDOW_START_WIDTH, lw::WINDOW_START_HEIGHT);
    setMinimumSize(lw::WINDOW_MIN_WIDTH, lw::WINDOW_MIN_HEIGHT);
    setMouseTracking(true);
    setCentralWidget(new QWidget(this));
    centralWidget()->setMouseTracking(true);
    centralWidget()->setAttribute(Qt::WA_TransparentForMouseEvents);

    chooseFile_ = [this](const QString& title, const QString& filter, bool save) {
        QFileDialog dialog(this, title, lw::defaultProjectFolder(), filter);
        dialog.setObjectName(QStringLiteral("fileDialog"));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // A name typed without the extension gets it, and the overwrite question asks
        // about the name that will be written.
        if (save) dialog.setDefaultSuffix(QLatin1String(lw::PROJECT_SUFFIX));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().constFirst();
    };

    // The editor's keys reach the window wherever the focus is inside it (the canvas and
    // the scroll areas would otherwise take the arrows), except while a text is typed.
    qApp->installEventFilter(this);

    // 3, 4. The language of the last run.
    language_ = lw::readLanguageIndex(lw::appPaths());
    QCoreApplication::installTranslator(&translator_);
    qDebug() << "systemLanguage" << language_;

    // 5. The project worker on a thread of its own.
    data_ = new lw::DataProcessing();
    data_->moveToThread(&dataThread_);
    connect(&dataThread_, &QThread::finished, data_, &QObject::deleteLater);
    connect(this, &MainWindow::send_save, data_, &lw::DataProcessing::slot_SaveScript);
    connect(this, &MainWindow::send_open, data_, &lw::DataProcessing::slot_openScript);
    connect(data_, &lw::DataProcessing::startloadingview, this, &MainWindow::start_view);
    connect(data_, &lw::DataProcessing::stoploadingview, this, &MainWindow::stop_view);
    connect(data_, &lw::DataProcessing::send_save_failed, this, &MainWindow::save_failed);
    connect(data_, &lw::DataProcessing::send_open_failed, this, &MainWindow::open_failed);
    // What an open read crosses from the project thread through a mailbox under a lock, not
    // as a queued argument: the race checker sees the lock, but not the locks inside Qt's
    // event queue that order a queued argument's copy before its use.
    connect(
        data_, &lw::DataProcessing::send_loaded, this,
        [this](const lw::ProjectLoadPtr& load) {
            {
                std::lock_guard<std::mutex> lock(loadedLock_);
                loaded_.push_back(load);
            }
            QMetaObject::invokeMethod(this, &MainWindow::take_loaded, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    dataThread_.setObjectName(QStringLiteral("project"));
    dataThread_.start(QThread::InheritPriority);

    // 6. The areas and the tool panel.
    init_view();
    initToolPanel();

    // 6, 7. The controller set-up page: shown first unless a confirmed set-up is found again.
    controllerView_ = new Controller_view(nullptr, this);
    controllerView_->setGeometry(0, 30, lw::WINDOW_START_WIDTH, lw::WINDOW_START_HEIGHT - 30);
    connect(controllerView_, &Controller_view::controller_close, this, &MainWindow::view_off);
    // The memory modules: the page asks the lighting service, the memory sender follows.
    connect(controllerView_, &Controller_view::set_brawnmem, timebar_, &TimeBar::setbrawnmem);
    controllerView_->setbrawnmem(lw::MEMORY_INIT_CODE);
    connect(this, &MainWindow::returnToSetup, this, &MainWindow::showSetupPage);

    // Devices coming and going.
    hotplug_ = new lw::HotplugMonitor(this);
    hotplugHandler_ = new lw::HotplugHandler(this);
    connect(hotplug_, &lw::HotplugMonitor::arrived, hotplugHandler_, &lw::HotplugHandler::deviceArrival);
    connect(hotplug_, &lw::HotplugMonitor::removed, hotplugHandler_, &lw::HotplugHandler::deviceRemoval);
    connect(hotplugHandler_, &lw::HotplugHandler::rediscoveryRequested, controllerView_, &Controller_view::flash_cmd);

    initPalette();

    // 8. The hidden dialogs.
    loading_ = new Loading_View(this);
    connect(data_, &lw::DataProcessing::send_progress, loading_, &Loading_View::set_value);
    connect(loading_, &Loading_View::cancel_requested, this, &MainWindow::cancel_open);
    question_ = new messagecloseapp(this);
    question_->move((width() - question_->width()) / 2, (height() - question_->height()) / 2);
    lostController_ = new devicechange_view(this);
    lostController_->move((width() - lostController_->width()) / 2, (height() - lostController_->height()) / 2);
    connect(question_, &messagecloseapp::send_btn_message, this, &MainWindow::closeandexport);
    connect(lostController_, &devicechange_view::send_btn_message, this, &MainWindow::closeandexport);
    settings_ = new setting_view(this);
    settings_->move(1000, 30);
    connect(settings_, &setting_view::send_languagenum, this, &MainWindow::chnage_language);
    initSong();
    // The lighting server for other programs, when switched on; it offers the rows anew
    // each time the set-up is completed.
    network_ = new lw::NetworkLighting(lw::LightProject::instance(), *timebar_->playback(),
                                       lw::appPaths().fanIniPath, this);
    connect(settings_, &setting_view::sdkServerToggled, network_, &lw::NetworkLighting::setServerEnabled);
    // The client's servers: their controllers appear on the set-up page.
    connect(network_, &lw::NetworkLighting::networkDevicesChanged, controllerView_,
            &Controller_view::setNetworkDevices);
    network_->startFromSettings();
    help_ = new help_view(this);
    help_->move(10, 150);
    connect(help_, &help_view::send_close_help_view, this, &MainWindow::slotMenu_help);
    connect(menu_, &main_menu::click_min, this, &QWidget::showMinimized);
    connect(menu_, &main_menu::click_set, this, &MainWindow::showsettingview);
    connect(menu_, &main_menu::clicked, this, &MainWindow::message_dialog);

    // The companion programs: the release message now, the hand-off before every play (in
    // togglePlay), and playback stops when the companion asks for the hardware back.
    companion_ = new lw::CompanionLink(this);
    connect(this, &MainWindow::sendNotificationSyncEvent, companion_->syncEvent(),
            &Notification_Sync_Event::switchSyncCommand);
    connect(companion_, &lw::CompanionLink::hardwareRequested, this, [this] {
        if (timebar_->editor().isPlaying()) stopPlayback(); // idle stays idle
    });
    send_synccommand();
    // A show left without blocks while it played stops the clock itself; the button follows,
    // unless the user started or stopped meanwhile.
    cmd_compute* playback = timebar_->editor().playback();
    connect(playback, &cmd_compute::showEmpty, this, [this, playback](unsigned run) {
        if (run == playback->currentRun()) stopPlayback();
    });
    // The usage report, when switched on, each time the set-up is completed.
    usage_ = new lw::UsageReport(lw::appPaths().fanIniPath, lw::appPaths().settingsDir,
                                 QCoreApplication::applicationDirPath(), this);
    connect(controllerView_, &Controller_view::controller_close, usage_, [this] { usage_->setupCompleted(lw::deviceCounters()); });

    connect(hotplugHandler_, &lw::HotplugHandler::deviceChangeNotice, this, [this](const QString& path, int box) {
        qDebug() << "device change" << path << box;
        if (!canvas_ || canvas_->rowCount() == 0 || controllerView_->isVisible()) return;
        lostController_->show();
        lostController_->raise();
    });

    // 9. The language everywhere.
    settings_->setLanguage(language_);
    chnage_language(language_);

    QSettings boxIni(lw::appPaths().boxIniPath, QSettings::IniFormat);
    const bool confirmed = boxIni.value(lw::BOX_STATUS_KEY).toBool();
    // The network controllers confirmed last time get their rows now, before their servers
    // answer (the client finds them again by name and location when they do).
    if (confirmed && !lw::readSdkServers(lw::appPaths().fanIniPath).isEmpty() &&
        controllerView_->networkDevices().isEmpty())
        controllerView_->setNetworkDevices(lw::readStoredNetworkDevices(boxIni));
    controllerView_->raise();
    if (confirmed && (controllerView_->setup().shownCount() > 0 || !controllerView_->networkDevices().isEmpty()))
        controllerView_->setting_complete();
}

void MainWindow::showSetupPage() {
    deletedata();
    canvas_->build({});
    names_->clear_device();
    controllerView_->show();
    controllerView_->raise();
    controllerView_->flash_cmd();
}

void MainWindow::view_off() {
    qDebug() << "view_off";
    stopPlayback();
    controllerView_->hide();
    lw::CanvasBox boxes[lw::MAX_CONTROLLER_BOXES];
    for (int slot = 0; slot < lw::MAX_CONTROLLER_BOXES; ++slot) {
        const lw::BoxSetting& b = controllerView_->setup().box(slot);
        const bool shown = controllerView_->setup().shownIndexOfSlot(slot) >= 0;
        boxes[slot].enabled = shown && b.enabled;
        boxes[slot].boxtype = b.boxtype;
        for (int port = 0; port < lw::PORTS_PER_BOX; ++port) boxes[slot].codes[port] = b.codes[port];
    }
    const lw::DeviceCounters& counters = lw::deviceCounters();
    const QVector<int> memory = counters.memory > 0 ? controllerView_->memoryLeds() : QVector<int>();
    QVector<lw::RowPlan> rows = lw::planRows(memory, boxes, counters.keyboard > 0);
    lw::appendNetworkRows(rows, controllerView_->networkDevices());
    names_->clear_device();
    names_->set_dx_pair(counters.dxWaterBlocks, counters.dxFans);
    canvas_->build(rows);
    for (int row = 0; row < rows.size(); ++row) names_->init_device(rows[row].code, row, rows[row].name);
    names_->resize(180, std::max(lw::ROW_HEIGHT * int(rows.size()) + 2, nameArea_->height()));
    if (!rows.isEmpty()) {
        timebar_->receive_fan_Num(0);
        names_->select_device(0);
    }
    network_->setupChanged();
}

MainWindow::~MainWindow() {
    // The player reads the play clock, which the timeline owns: it goes first.
    delete player_;
    player_ = nullptr;
    // The playback thread hands the network rows' colours to the lighting client: its clock
    // stops (no frame in flight) before the client and its feed go, and they go while the
    // playback driver they unhook from is still here.
    timebar_->playback()->haltClockAndWait();
    delete network_;
    network_ = nullptr;
    // The loader and the project worker are deleted on their own threads when those end.
    // Their connections to this window and its views are cut here, while the window is
    // whole: otherwise each worker's destructor tears them down from its thread and reads
    // the window's meta-object there, ordered after the wait below only by locks inside Qt
    // that the race checker cannot see.
    songLoader_->disconnect(); // everything it sends: this window, the loading view
    data_->disconnect();
    disconnect(this, nullptr, songLoader_, nullptr);
    disconnect(this, nullptr, data_, nullptr);
    songLoader_->cancel();
    songThread_.quit();
    songThread_.wait();
    data_->cancelOpen(opensAsked_); // an open still reading ends at once
    dataThread_.quit();
    dataThread_.waitGone(); // its cipher state is freed before the program's own clean-up
}

void MainWindow::init_view() {
    menu_ = new main_menu(this);
    menu_->setGeometry(0, 0, width(), 30);

    canvasArea_ = new QScrollArea(this);
    canvasArea_->setObjectName(QStringLiteral("canvasArea"));
    canvasArea_->setGeometry(180, 30, 800, 560);
    canvasArea_->setStyleSheet(QStringLiteral("QScrollArea{background-color:rgba(30,30,30,255);border:none;}") +
                               QLatin1String(SCROLLBAR_STYLE));
    deviceArea_ = new QWidget;
    deviceArea_->setObjectName(QStringLiteral("deviceareawidget"));
    deviceArea_->setStyleSheet(QStringLiteral("#deviceareawidget{background-color:rgba(30,30,30,255);}"));
    deviceArea_->resize(800, 560);
    canvasArea_->setWidget(deviceArea_);

    paletteArea_ = new QWidget(this);
    paletteArea_->setObjectName(QStringLiteral("paletteArea"));
    paletteArea_->setGeometry(980, 40, 219, 550);

    nameArea_ = new QScrollArea(this);
    nameArea_->setObjectName(QStringLiteral("nameArea"));
    nameArea_->setGeometry(1, 621, 180, 177);
    nameArea_->setStyleSheet(QStringLiteral("QScrollArea{background-color:rgba(40,40,40,255);border:none;}") +
                             QLatin1String(SCROLLBAR_STYLE));
    nameArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    rulerArea_ = new QScrollArea(this);
    rulerArea_->setObjectName(QStringLiteral("rulerArea"));
    rulerArea_->setGeometry(TRACK_LEFT, 596, width() - TRACK_LEFT - PLAY_GROUP_WIDTH, 25);
    rulerArea_->setStyleSheet(QStringLiteral("QScrollArea{background-color:rgba(10,10,10,255);border:none;}") +
                              QLatin1String(SCROLLBAR_STYLE));
    rulerArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rulerArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    timelineArea_ = new QScrollArea(this);
    timelineArea_->setObjectName(QStringLiteral("timelineArea"));
    timelineArea_->setGeometry(TRACK_LEFT, 621, width() - TRACK_LEFT, lastHeight_ - 623);
    timelineArea_->setStyleSheet(QStringLiteral("QScrollArea{background-color:rgb(40,40,40);border:none;}") +
                                 QLatin1String(SCROLLBAR_STYLE));
    ruler_ = new Time;
    ruler_->resize(lw::MAX_FRAMES + 25, 25);
    rulerArea_->setWidget(ruler_);
    timebar_ = new TimeBar;
    timelineArea_->setWidget(timebar_);
    names_ = new lw::time_device_name;
    nameArea_->setWidget(names_);
    keys_ = std::make_unique<lw::EditorKeys>(timebar_->editor(), lw::LightProject::instance());
    canvas_ = new lw::DeviceCanvas(deviceArea_, this);
    lw::connectTimeline(*canvas_, *timebar_);
    connect(canvas_, &lw::DeviceCanvas::rowSelected, names_, &lw::time_device_name::select_device);
    connect(names_, &lw::time_device_name::send_fannum, canvas_, &lw::DeviceCanvas::receive_edit_fan);
    connect(ruler_, &Time::send_mouse_press, timebar_, &TimeBar::receive_time_value);
    connect(ruler_, &Time::send_mouse_move, timebar_, &TimeBar::receive_time_drag);
    connect(ruler_, &Time::send_mouse_release, timebar_, &TimeBar::receive_time_release);
    connect(ruler_, &Time::send_change_size, timebar_, &TimeBar::change_block_size);
    connect(ruler_, &Time::send_change_size, this, &MainWindow::change_timebar_size);
    connect(timebar_, &TimeBar::send_white_line_pos, ruler_, &Time::receive_pos);
    connect(timebar_, &TimeBar::send_white_line_pos, this, &MainWindow::set_timebarx);
    connect(timebar_, &TimeBar::chnage_bar, names_, &lw::time_device_name::select_device);
    connect(names_, &lw::time_device_name::send_fannum, timebar_, &TimeBar::receive_fan_Num);

    // The ruler and the name list follow the timeline's scrolling.
    connect(timelineArea_->horizontalScrollBar(), &QScrollBar::valueChanged, rulerArea_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(timelineArea_->verticalScrollBar(), &QScrollBar::valueChanged, nameArea_->verticalScrollBar(),
            &QScrollBar::setValue);
}

QPushButton* MainWindow::panelButton(const char* name, const QRect& geometry) {
    auto* b = new QPushButton(this);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setStyleSheet(QLatin1String(lw::STYLE_PANEL_BUTTON));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void MainWindow::setPlayImage(const QString& image) {
    btn_play_->setStyleSheet(QStringLiteral("#btn_play{border:none;background-color:rgb(100,0,0);background-image:url(%1);"
                                            "background-repeat:no-repeat;background-position:center;}")
                                 .arg(imagePath(image)));
}

void MainWindow::setButtonImage(QPushButton* button, const QString& image) {
    button->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(%1);border-radius:6px;}").arg(imagePath(image)));
}

void MainWindow::initToolPanel() {
    auto* ret = panelButton("newbtn", QRect(5, 45, 40, 40));
    auto* open = panelButton("openbtn", QRect(50, 45, 40, 40));
    auto* save = panelButton("savebtn", QRect(95, 45, 40, 40));
    auto* help = panelButton("helpbtn", QRect(140, 45, 40, 40));
    auto* music = panelButton("musicbtn", QRect(PANEL_LEFT, MUSIC_TOP, FILE_SIZE, FILE_SIZE));
    connect(ret, &QPushButton::clicked, this, &MainWindow::slotMenu_New);
    connect(open, &QPushButton::clicked, this, &MainWindow::slotMenu_Open);
    connect(save, &QPushButton::clicked, this, &MainWindow::slotMenu_Save);
    connect(help, &QPushButton::clicked, this, &MainWindow::slotMenu_help);
    connect(music, &QPushButton::clicked, this, &MainWindow::slotMenu_music);

    templateText_ = new QLabel(this);
    templateText_->setObjectName(QStringLiteral("templatetext"));
    templateText_->setGeometry(0, 210, 180, 15);
    templateText_->setAlignment(Qt::AlignCenter);
    featuresText_ = new QLabel(this);
    featuresText_->setObjectName(QStringLiteral("featurestext"));
    featuresText_->setGeometry(0, 377, 180, 16);
    featuresText_->setAlignment(Qt::AlignCenter);
    for (QLabel* l : {templateText_, featuresText_}) l->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));

    // bottom: where the last row's captions must end (the heading below, or the next button).
    auto grid = [this](const PanelEntry* entries, int count, int top, int bottom, QList<QLabel*>& labels) {
        for (int i = 0; i < count; ++i) {
            const int x = 12 + 58 * (i % 3), y = top + 78 * (i / 3);
            QPushButton* b = panelButton(entries[i].name, QRect(x, y, 40, 40));
            setButtonImage(b, QLatin1String(entries[i].image));
            auto* label = new QLabel(this);
            // Down to the next row's buttons or the heading below, two lines of text.
            label->setGeometry(x - 9, y + 41, 58, i < 3 ? 36 : std::min(36, bottom - (y + 41)));
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            label->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));
            labels << label;
        }
    };
    grid(TEMPLATE_BUTTONS, 6, 230, 376, effectLabels_);
    grid(FUNCTION_BUTTONS, 6, 398, 551, functionLabels_);
    // The effect buttons run the timeline's templates on the current row.
    const std::pair<const char*, void (TimeBar::*)()> effects[] = {
        {"wavebtn", &TimeBar::set_wave_block},     {"pulsebtn", &TimeBar::set_pulse_block},
        {"tempo1btn", &TimeBar::set_tempo_block},  {"tempo1btn2", &TimeBar::set_tempo2_block},
        {"motionbtn", &TimeBar::set_motion_block}, {"heapupbtn", &TimeBar::set_heapup_block},
    };
    for (const auto& e : effects)
        connect(findChild<QPushButton*>(QLatin1String(e.first)), &QPushButton::clicked, timebar_, e.second);
    for (const PanelEntry& e : FUNCTION_BUTTONS)
        connect(findChild<QPushButton*>(QLatin1String(e.name)), &QPushButton::clicked, this, &MainWindow::select_btn);

    playGroup_ = new QWidget(this);
    playGroup_->setObjectName(QStringLiteral("playGroup"));
    playGroup_->setGeometry(width() - PLAY_GROUP_WIDTH, 596, PLAY_GROUP_WIDTH, 25);
    btn_play_ = new QPushButton(playGroup_);
    btn_play_->setObjectName(QStringLiteral("btn_play"));
    btn_play_->setGeometry(2, 0, 35, 25);
    btn_play_->setFocusPolicy(Qt::NoFocus);
    setPlayImage(QStringLiteral("Images/Play.png"));
    connect(btn_play_, &QPushButton::clicked, this, &MainWindow::change_startimg);
    timelineText_ = new QLabel(playGroup_);
    timelineText_->setObjectName(QStringLiteral("addtextlbl"));
    timelineText_->setGeometry(45, 0, 74, 25);
    timelineText_->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));
    blocktime_ = new QComboBox(playGroup_);
    blocktime_->setObjectName(QStringLiteral("blocktime"));
    blocktime_->setGeometry(122, 0, 80, 25); // "1.0(s)" whole at the legible size
    blocktime_->setFocusPolicy(Qt::NoFocus);
    for (const char* t : BLOCK_TIMES) blocktime_->addItem(QLatin1String(t));
    blocktime_->setCurrentIndex(lw::BLOCK_TIME_START_INDEX);
    connect(blocktime_, QOverload<int>::of(&QComboBox::activated), this, &MainWindow::send_block_value);
}

void MainWindow::applyPanelTexts() {
    const QFont button = lw::shellFont(8, 10);
    const QFont label = lw::shellFont(6, 8);
    const struct {
        const char* name;
        const char* key;
    } buttons[] = {{"newbtn", QT_TR_NOOP("Return")}, {"openbtn", QT_TR_NOOP("Open")}, {"savebtn", QT_TR_NOOP("Save")},
                   {"helpbtn", QT_TR_NOOP("Help")}, {"musicbtn", QT_TR_NOOP("Music")}};
    // The file buttons keep their 40 x 40 squares while their captions fit; otherwise they
    // take the row's width as their captions need it, or two rows of two.
    int need[FILE_BUTTONS], total = 0;
    bool fit = true;
    for (int i = 0; i < FILE_BUTTONS; ++i) {
        need[i] = std::max(FILE_SIZE, lw::captionWidth(tr(buttons[i].key), button) + BUTTON_CHROME);
        fit = fit && need[i] == FILE_SIZE;
        total += need[i];
    }
    const int rowWidth = PANEL_RIGHT - PANEL_LEFT - (FILE_BUTTONS - 1) * FILE_GAP;
    const int spare = fit || total > rowWidth ? 0 : (rowWidth - total) / FILE_BUTTONS;
    for (int i = 0, x = PANEL_LEFT; i < FILE_BUTTONS; ++i) {
        QRect r(x, FILE_TOP, need[i] + spare, FILE_SIZE);
        if (fit) r.setWidth(FILE_SIZE);
        if (total > rowWidth) { // two rows of two
            const int half = (PANEL_RIGHT - PANEL_LEFT - FILE_GAP) / 2;
            r = QRect(PANEL_LEFT + (i % 2) * (half + FILE_GAP), FILE_TOP + (i / 2) * (FILE_SIZE + FILE_GAP), half, FILE_SIZE);
        }
        x = r.right() + 1 + FILE_GAP;
        auto* w = findChild<QPushButton*>(QLatin1String(buttons[i].name));
        lw::setDesignedGeometry(w, r);
        lw::fitCaption(w, tr(buttons[i].key), button);
    }
    // "Music" stands under the file buttons: under their one row as designed, or under
    // their two rows when the captions need those.
    if (auto* music = findChild<QPushButton*>(QStringLiteral("musicbtn"))) {
        const int top = total > rowWidth ? FILE_TOP + 2 * (FILE_SIZE + FILE_GAP) : MUSIC_TOP;
        const int half = (PANEL_RIGHT - PANEL_LEFT - FILE_GAP) / 2;
        lw::setDesignedGeometry(music, QRect(PANEL_LEFT, top, FILE_SIZE, FILE_SIZE));
        lw::fitCaption(music, tr(buttons[FILE_BUTTONS].key), button, QRect(PANEL_LEFT, top, half, FILE_SIZE));
    }
    // The headings may stand taller for scripts whose letters need it.
    lw::fitCaption(templateText_, tr("Templates"), label, QRect(0, 203, 180, 26));
    lw::fitCaption(featuresText_, tr("Functions"), label, QRect(0, 376, 180, 22));
    // "Timeline" may take the room left of the block-length selector.
    lw::fitCaption(timelineText_, tr("Timeline"), label, QRect(40, 0, 80, 25));
    for (int i = 0; i < 6; ++i) {
        lw::fitCaption(effectLabels_[i], tr(TEMPLATE_BUTTONS[i].label), label);
        lw::fitCaption(functionLabels_[i], tr(FUNCTION_BUTTONS[i].label), label);
    }
}

// ---- the palette and the function buttons ---------------------------------------------------

namespace {
// The pictures of function buttons 6 and 7: the switch drawn on or off.
QString switchImage(bool on) {
    return on ? QStringLiteral("Images/auto_on.png") : QStringLiteral("Images/auto_off.png");
}
} // namespace

// The palette in the palette area, its requests, and the switches of function buttons 6
// (autoAdd) and 7 (the colour-change mode: whether a colour chosen in the palette is also
// laid over the selected device at once).
void MainWindow::initPalette() {
    palette_ = new PaletteWidget(paletteArea_);
    palette_->move(0, 0);
    connect(palette_, &PaletteWidget::sendSelectRGB, this, &MainWindow::setBrush);
    connect(palette_, &PaletteWidget::sendallclicked, this, &MainWindow::receive_allclicked);
    connect(palette_, &PaletteWidget::sendrandomcolor, this, &MainWindow::receive_randomcolor);
    connect(this, &MainWindow::send_resetlanguage, palette_, &PaletteWidget::resetlanguage);
    // While a device is open enlarged its LEDs are painted one by one: a picked colour only
    // becomes the brush, and "Color Change" applies again once the view is closed.
    connect(canvas_, &lw::DeviceCanvas::ledEditModeChanged, palette_, &PaletteWidget::setLedEditMode);
    palette_->setLedEditMode(canvas_->ledEditMode());
    palette_->loadCustomColours();

    lw::ColourTransforms& transforms = timebar_->transforms();
    setButtonImage(findChild<QPushButton*>(QStringLiteral("6"), Qt::FindDirectChildrenOnly), switchImage(transforms.autoAdd()));
    QPushButton* seven = panelButton("7", QRect(15, 551, 40, 40));
    setButtonImage(seven, switchImage(transforms.colourChangeMode()));
    connect(seven, &QPushButton::clicked, this, &MainWindow::select_btn);
    colourChangeText_ = new QLabel(this);
    colourChangeText_->setObjectName(QStringLiteral("colourchangetext"));
    colourChangeText_->setGeometry(60, 551, 115, 40);
    colourChangeText_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    colourChangeText_->setWordWrap(true);
    colourChangeText_->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));
    auto relabel = [this] {
        lw::fitCaption(colourChangeText_, tr("Color Change"), lw::shellFont(6, 8));
    };
    relabel();
    connect(this, &MainWindow::send_resetlanguage, colourChangeText_, relabel);
    setBrush(255, 0, 0);
    palette_->setCurrentColour(255, 0, 0);
}

void MainWindow::receive_randomcolor() {
    const int row = canvas_->selectedRow();
    if (row < 0 || row >= canvas_->rowCount()) return;
    if (timebar_->editor().currentRow() != row) timebar_->receive_fan_Num(row);
    timebar_->transforms().randomColours(canvas_->isOpen(row));
}

void MainWindow::receive_allclicked() {
    const int row = canvas_->selectedRow();
    if (row < 0 || row >= canvas_->rowCount()) return;
    if (timebar_->editor().currentRow() != row) timebar_->receive_fan_Num(row);
    timebar_->transforms().fillAll(canvas_->isOpen(row));
}

void MainWindow::select_btn() {
    QObject* s = sender();
    if (!s) return;
    bool ok = false;
    const int n = s->objectName().toInt(&ok);
    if (!ok) return;
    lw::ColourTransforms& transforms = timebar_->transforms();
    switch (n) {
    case 0:
    case 1: timebar_->rotate_color(n); break;
    case 2:
    case 3: timebar_->cycle_color(n); break;
    case 6:
        transforms.setAutoAdd(!transforms.autoAdd());
        setButtonImage(qobject_cast<QPushButton*>(s), switchImage(transforms.autoAdd()));
        break;
    case 7:
        transforms.setColourChangeMode(!transforms.colourChangeMode());
        palette_->setApplyOnPick(transforms.colourChangeMode());
        setButtonImage(qobject_cast<QPushButton*>(s), switchImage(transforms.colourChangeMode()));
        break;
    case 5: // the Motion flag of the block being painted or of the selected blocks
        timebar_->new_motion_mode();
        break;
    default:
        break;
    }
}

void MainWindow::setBrush(int red, int green, int blue) {
    canvas_->set_RGB(red, green, blue);
    timebar_->receive_RGB(red, green, blue);
}

// ---- language --------------------------------------------------------------------------

void MainWindow::chnage_language(int index) {
    qDebug() << "chnage_language:" << index;
    if (index < 0 || index >= lw::LANGUAGE_COUNT) {
        qWarning() << "chnage_language: no language" << index;
        return;
    }
    const QString file = lw::appPaths().languageDir + QLatin1String(lw::LANGUAGES[index].file);
    // A translator that fails to load has dropped what it held: the file is tried on its own
    // first, so a missing one leaves the language in force, and the choice is stored only
    // once it took effect.
    QTranslator probe;
    if (probe.load(file) && translator_.load(file)) {
        loadedLanguageFile_ = file;
        language_ = index;
        QSettings ini(lw::appPaths().fanIniPath, QSettings::IniFormat);
        if (ini.value(QStringLiteral("/Language")).toInt() != index || !ini.contains(QStringLiteral("/Language")))
            ini.setValue(QStringLiteral("/Language"), index);
    } else {
        qWarning() << "chnage_language: cannot load" << file << "- the texts stay as they are";
    }
    applyPanelTexts();
    controllerView_->retranslate();
    question_->retranslate();
    lostController_->retranslate();
    help_->retranslate();
    settings_->setLanguage(language_);
    emit send_resetlanguage();
}

// ---- tool panel ------------------------------------------------------------------------

void MainWindow::send_block_value(int index) {
    const int unit = lw::blockUnitForIndex(index);
    lw::LightProject::instance().block_unit = unit;
    qDebug() << "send_block_value_index" << unit;
}

void MainWindow::change_startimg() {
    // The block being painted counts: it is committed first, as playing would do anyway.
    if (!timebar_->editor().isPlaying()) timebar_->pushsave();
    const lw::LightProject& project = lw::LightProject::instance();
    bool anyBlock = false;
    for (int r = 0; r < std::min(project.deviceCount.load(), lw::MAX_ROWS) && !anyBlock; ++r)
        anyBlock = project.readRow(r)->block_id != 1;
    if (!anyBlock && !timebar_->editor().isPlaying()) return;
    togglePlay();
}

void MainWindow::send_synccommand() { emit sendNotificationSyncEvent(lw::syncCommandText()); }

void MainWindow::notification_CHROMALUX_Sync() {
    const int windows = companion_->handOff();
    qDebug() << "notification_CHROMALUX_Sync: hand-off to" << windows << "companion windows";
}

void MainWindow::togglePlay() {
    if (!timebar_->editor().isPlaying()) {
        // While a project opens or saves the show is about to change: nothing starts.
        if (loading_ && loading_->isVisible()) return;
        notification_CHROMALUX_Sync();
        timebar_->pushstart();
        if (!timebar_->editor().isPlaying()) return; // nothing to play
        setPlayImage(QStringLiteral("Images/stop.png"));
        playButtonOn_ = true;
        player_->nudge(); // the song starts with the clock
        emit sendstart();
    } else {
        stopPlayback();
    }
}

void MainWindow::stopPlayback() {
    if (!timebar_->editor().isPlaying()) return;
    timebar_->pushstop();
    player_->nudge(); // the song stops with the clock
    setPlayImage(QStringLiteral("Images/Play.png"));
    playButtonOn_ = false;
    emit sendstop();
}

void MainWindow::set_timebarx(int x) {
    // The horizontal scroll follows the red line.
    timelineArea_->ensureVisible(x, 0, 60, 0);
}

void MainWindow::deletedata() {
    qDebug() << "Delete_Data...";
    stopPlayback(); // the show is about to be cleared or replaced: it no longer plays
    timebar_->deleteblock();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget == this || widget->window() != this || !isActiveWindow()) return false;
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress)
        keyPressEvent(key);
    else
        keyReleaseEvent(key);
    return true;
}

void MainWindow::changeEvent(QEvent* event) {
    // Keys let go while another window has the keyboard are never reported here.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && keys_) keys_->focusLost();
    QMainWindow::changeEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    using O = lw::EditorKeys::Outcome;
    switch (keys_->keyPress(event->key(), event->modifiers(), timebar_->editor().isPlaying())) {
    case O::RequestClose: message_dialog(); break;
    case O::TogglePlay: togglePlay(); break;
    case O::None: break;
    }
    event->accept();
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    keys_->keyRelease(event->key(), event->modifiers());
    event->accept();
}

// ---- file commands -----------------------------------------------------------------------

void MainWindow::slotMenu_Save() {
    stopPlayback();
    // The block being painted is part of the show: it is committed before it is saved.
    timebar_->pushsave();
    qDebug() << "slotMenu_Save...";
    QString path = chooseFile_(tr("Save file"), tr("Database Files (*.db)"), true);
    if (path.isEmpty()) {
        quit_.saveCancelled();
        return;
    }
    path = lw::withProjectSuffix(path);
    saveTo(path);
}

void MainWindow::saveTo(const QString& path) {
    saveRunning_ = true;
    emit send_save(path);
}

void MainWindow::slotMenu_Open() {
    stopPlayback();
    const QString path = chooseFile_(tr("Open file"), tr("Database files(*.db)"), false);
    if (!path.isEmpty()) openFrom(path);
}

// The show is cleared only when the whole file was read (project_loaded): a file that
// cannot be read, or an open cancelled from the loading view, leaves the show, its undo
// steps and savedOnce as they were.
void MainWindow::openFrom(const QString& path) {
    ++opensAsked_;
    loading_->resize(size());
    loading_->isStartLoading(true);
    loading_->setCancellable(true);
    emit send_open(path);
}

void MainWindow::cancel_open() {
    qDebug() << "cancel_open" << opensAsked_;
    opensCancelled_ = opensAsked_;
    data_->cancelOpen(opensAsked_);
    loading_->isStartLoading(false);
}

void MainWindow::take_loaded() {
    std::deque<lw::ProjectLoadPtr> loads;
    {
        std::lock_guard<std::mutex> lock(loadedLock_);
        loads.swap(loaded_);
    }
    for (const lw::ProjectLoadPtr& load : loads) project_loaded(load);
}

void MainWindow::project_loaded(const lw::ProjectLoadPtr& load) {
    if (!load || load->serial <= opensCancelled_) return; // cancelled while it was on its way
    lw::LightProject& project = lw::LightProject::instance();
    const QString mismatch = lw::projectLoadMismatch(project, *load);
    if (!mismatch.isEmpty()) {
        open_failed(mismatch);
        return;
    }
    project.undo.clear();
    deletedata();
    QString error;
    for (int row : lw::applyProjectLoad(project, *load, &error))
        timebar_->openproject(row);
    // The show's song comes with it; a show without one leaves none playing.
    removeSong();
    if (!load->music.path.isEmpty()) {
        pendingOffsetMs_ = load->music.offsetMs;
        loadSong(load->music.path);
    }
    if (!load->musicNote.isEmpty()) showProblem(tr("Open file"), load->musicNote);
}

void MainWindow::slotMenu_music() {
    const QString filter = tr("Audio files") + QStringLiteral(" (%1)").arg(QLatin1String(lw::SONG_FILE_PATTERNS));
    const QString path = chooseFile_(tr("Open file"), filter, false);
    if (path.isEmpty()) return;
    pendingOffsetMs_ = 0;
    loadSong(path);
}

// ---- the music track ---------------------------------------------------------------------

void MainWindow::initSong() {
    songLoader_ = new lw::SongLoader();
    songLoader_->moveToThread(&songThread_);
    connect(&songThread_, &QThread::finished, songLoader_, &QObject::deleteLater);
    connect(this, &MainWindow::send_music, songLoader_, &lw::SongLoader::load);
    connect(songLoader_, &lw::SongLoader::loaded, this, &MainWindow::song_loaded);
    connect(songLoader_, &lw::SongLoader::failed, this, &MainWindow::song_failed);
    connect(songLoader_, &lw::SongLoader::progress, this, [this](int percent) {
        if (!songLoading_ || percent <= songPercent_) return;
        loading_->set_value(float(percent - songPercent_));
        songPercent_ = percent;
    });
    connect(loading_, &Loading_View::cancel_requested, this, [this] {
        if (songLoading_) songLoader_->cancel();
    });
    songThread_.setObjectName(QStringLiteral("song"));
    songThread_.start(QThread::LowPriority);

    cmd_compute* clock = timebar_->playback();
    player_ = new lw::SongPlayer([clock] {
        const cmd_compute::ClockRun r = clock->clockRun();
        lw::ShowClockReading c;
        c.running = r.running;
        c.originNs = r.originNs;
        c.startX = r.startX;
        c.zoom = r.zoom;
        c.run = r.run;
        return c;
    });
    // The loop back to the start is followed at once, not at the next check.
    connect(clock, &cmd_compute::looped, player_, [p = player_] { p->nudge(); }, Qt::DirectConnection);
    connect(settings_, &setting_view::send_audio_offset, this, [this](int) { applyAudioOffset(); });
    applyAudioOffset();

    waveArea_ = new QScrollArea(this);
    waveArea_->setObjectName(QStringLiteral("waveArea"));
    waveArea_->setStyleSheet(QStringLiteral("QScrollArea{background-color:rgb(24,24,28);border:none;}"));
    waveArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    waveArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wave_ = new WaveformStrip;
    waveArea_->setWidget(wave_);
    connect(timelineArea_->horizontalScrollBar(), &QScrollBar::valueChanged, waveArea_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(timebar_, &TimeBar::send_white_line_pos, wave_, &WaveformStrip::setLine);

    songPanel_ = new QWidget(this);
    songPanel_->setObjectName(QStringLiteral("songPanel"));
    songPanel_->setAttribute(Qt::WA_StyledBackground);
    songPanel_->setStyleSheet(QStringLiteral("#songPanel{background-color:rgb(24,24,28);}"));
    songName_ = new QLabel(songPanel_);
    songName_->setObjectName(QStringLiteral("songname"));
    songName_->setGeometry(6, 0, 140, WaveformStrip::HEIGHT);
    songName_->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));
    songName_->setFont(lw::shellFont(8, 10));
    auto* remove = new QPushButton(QStringLiteral("\u2715"), songPanel_);
    remove->setObjectName(QStringLiteral("removesong"));
    remove->setGeometry(150, 6, 24, 24);
    remove->setFocusPolicy(Qt::NoFocus);
    remove->setStyleSheet(QStringLiteral("QPushButton{color: rgb(220,220,220); background-color: rgb(70,70,70); border:none;}"));
    connect(remove, &QPushButton::clicked, this, &MainWindow::removeSong);
    waveArea_->hide();
    songPanel_->hide();
    placeTracks();
}

void MainWindow::applyAudioOffset() {
    const int machine = settings_->audioOffsetBox()->value();
    player_->setOffsetMs(machine + songOffsetMs_);
}

void MainWindow::placeTracks() {
    const int top = song_ ? 621 + WaveformStrip::HEIGHT : 621;
    const int h = std::max(lastHeight_ - 2 - top, 60);
    if (waveArea_) {
        waveArea_->setGeometry(TRACK_LEFT, 621, width() - TRACK_LEFT, WaveformStrip::HEIGHT);
        songPanel_->setGeometry(1, 621, 180, WaveformStrip::HEIGHT);
        waveArea_->setVisible(bool(song_));
        songPanel_->setVisible(bool(song_));
        waveArea_->horizontalScrollBar()->setValue(timelineArea_->horizontalScrollBar()->value());
    }
    timelineArea_->setGeometry(TRACK_LEFT, top, width() - TRACK_LEFT, h);
    nameArea_->setGeometry(1, top, 180, h);
}

void MainWindow::loadSong(const QString& path) {
    songLoading_ = true;
    songPercent_ = 0;
    loading_->resize(size());
    loading_->isStartLoading(true);
    loading_->setCancellable(true);
    emit send_music(path);
}

void MainWindow::song_loaded(lw::SongPtr song, lw::PeakTablePtr peaks, QString note) {
    songLoading_ = false;
    loading_->isStartLoading(false);
    song_ = std::move(song);
    songOffsetMs_ = pendingOffsetMs_;
    player_->setSong(song_);
    applyAudioOffset();
    wave_->setZoom(lw::LightProject::instance().zoom.load());
    wave_->setPeaks(std::move(peaks));
    const QString name = QFileInfo(song_->path).fileName();
    songName_->setText(songName_->fontMetrics().elidedText(QStringLiteral("\u266A ") + name, Qt::ElideMiddle, 140));
    songName_->setToolTip(song_->path);
    data_->setMusic({song_->path, songOffsetMs_});
    placeTracks();
    if (!note.isEmpty()) showProblem(tr("Music"), note);
}

void MainWindow::song_failed(QString message) {
    songLoading_ = false;
    loading_->isStartLoading(false);
    showProblem(tr("Music"), message); // the show and any earlier song stay as they were
}

void MainWindow::removeSong() {
    song_.reset();
    songOffsetMs_ = 0;
    player_->setSong(nullptr);
    wave_->setPeaks(nullptr);
    data_->setMusic({});
    placeTracks();
}

void MainWindow::save_failed(QString message) {
    saveRunning_ = false;
    perform(quit_.saveEnded(false));
    showProblem(tr("Save file"), message);
}

void MainWindow::open_failed(QString message) { showProblem(tr("Open file"), message); }

void MainWindow::showProblem(const QString& title, const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("problem"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainWindow::start_view() {
    loading_->resize(size());
    loading_->isStartLoading(true);
}

void MainWindow::stop_view() {
    loading_->isStartLoading(false);
    loading_->setCancellable(false);
    qDebug() << "isexport" << quit_.exitRequested() << quit_.returnPending();
    if (!saveRunning_) return; // a failed save already settled the flow
    saveRunning_ = false;
    perform(quit_.saveEnded(true));
}

// ---- quitting and returning --------------------------------------------------------------

void MainWindow::message_dialog() { perform(quit_.requestClose(lw::savedOnce)); }

void MainWindow::slotMenu_New() {
    stopPlayback();
    qDebug() << "slotMenu_New...";
    perform(quit_.requestReturn());
}

void MainWindow::closeandexport(int code) {
    question_->hide();
    lostController_->hide();
    perform(quit_.answer(code));
}

void MainWindow::perform(lw::QuitFlow::Action action) {
    using A = lw::QuitFlow::Action;
    switch (action) {
    case A::None:
    case A::HideQuestion: break;
    case A::ShowQuestion:
        question_->show();
        question_->raise();
        break;
    case A::Close: close_window(); break;
    case A::Save: slotMenu_Save(); break;
    case A::ReturnToSetup:
        qDebug() << "returnToSetup";
        emit returnToSetup();
        break;
    }
}

void MainWindow::close_window() {
    qDebug() << "close()";
    stopPlayback();
    if (canvas_ && canvas_->selectedRow() >= 0 && canvas_->isOpen(canvas_->selectedRow()))
        canvas_->receive_close_view(canvas_->selectedRow());
    closing_ = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    // The system's close message asks like the close button does.
    event->ignore();
    message_dialog();
}

void MainWindow::slotMenu_help() { help_->slotMenu_help(); }

void MainWindow::showsettingview() {
    if (settings_->isHidden()) {
        settings_->show();
        settings_->raise();
        settings_->setFocus();
    } else {
        settings_->hide();
        settings_->clearFocus();
    }
}

// ---- frame: dragging, edge resizing, painting ----------------------------------------------

void MainWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->pos();
    pressPos_ = event->globalPos();
    windowPosAtPress_ = pos();
    if (p.x() >= width() - 2)
        resizeRight_ = true;
    else if (p.y() >= height() - 2)
        resizeBottom_ = true;
    else if (p.y() < 30 && p.x() < 1200) {
        dragging_ = true;
        if (event->button() == Qt::LeftButton && titlePresses_.press(p.x(), p.y())) {
            qDebug() << "sent_Administrator" << titlePresses_.count();
            emit sent_Administrator();
        }
    }
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    if (resizeRight_ || resizeBottom_)
        change_window_size(event->pos());
    else if (dragging_)
        move(windowPosAtPress_ + event->globalPos() - pressPos_);
    QMainWindow::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = resizeRight_ = resizeBottom_ = false;
    QMainWindow::mouseReleaseEvent(event);
}

void MainWindow::change_window_size(QPoint p) {
    if (resizeRight_) {
        const int w = lw::acceptWidth(p.x(), lastWidth_);
        if (w == lastWidth_ && p.x() != lastWidth_) return;
        lastWidth_ = w;
        resize(w, height());
        rulerArea_->resize(w - TRACK_LEFT - PLAY_GROUP_WIDTH, rulerArea_->height());
        timelineArea_->resize(w - TRACK_LEFT, timelineArea_->height());
        waveArea_->resize(w - TRACK_LEFT, waveArea_->height());
        canvasArea_->resize(w - 400, canvasArea_->height());
        paletteArea_->move(w - 220, paletteArea_->y());
        playGroup_->move(w - PLAY_GROUP_WIDTH, playGroup_->y());
        menu_->resize(w, 30);
        menu_->placeButtons(w);
    } else if (resizeBottom_) {
        const int h = lw::acceptHeight(p.y(), lastHeight_);
        if (h == lastHeight_ && p.y() != lastHeight_) return;
        const bool shrinking = h < lastHeight_;
        lastHeight_ = h;
        resize(width(), h);
        if (!shrinking || h - 623 > 175) placeTracks();
    }
}

void MainWindow::change_timebar_size(int direction, int scale) {
    Q_UNUSED(direction)
    lw::LightProject::instance().scale = scale;
    const int width = lw::MAX_FRAMES * scale + 25;
    ruler_->resize(std::max(width, ruler_->width()), ruler_->height());
    wave_->setZoom(scale);
    set_timebarx(lw::LightProject::instance().redLineX.load());
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (background_.isNull()) background_ = QPixmap(imagePath(QStringLiteral("Images/background.png")));
    p.drawPixmap(QRect(0, 0, 5000, 600), background_);
    p.setPen(QPen(Qt::black, 10));
    p.setBrush(Qt::black);
    p.drawRect(QRect(0, 600, width(), height() - 600));
    p.setPen(QPen(QColor(100, 100, 100), 2));
    p.drawLine(5, 200, 175, 200);
}

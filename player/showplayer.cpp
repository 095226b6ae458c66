#include "player/showplayer.h"

#include "core/appglobals.h"
#include "devices/deviceregistry.h"
#include "devices/discovery.h"
#include "devices/memorylighting.h"
#include "devices/sendcmdthread.h"
#include "devices/virtualrig.h"
#include "playback/cmd_compute.h"
#include "project/dataprocessing.h"

#include <QDebug>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace lw {

namespace {
// A memory select state other than on (1) or off (0): every module goes back to the service.
constexpr int MEMORY_SELECT_RELEASE = 2;
} // namespace

ShowPlayer::ShowPlayer(QObject* parent) : QObject(parent) {
    qRegisterMetaType<ProjectLoadPtr>();
    LightProject& project = LightProject::instance();

    playback_ = new cmd_compute(project);
    playbackThread_ = new JoinedThread(this);
    playbackThread_->setObjectName(QStringLiteral("playback"));
    playback_->moveToThread(playbackThread_);
    playbackThread_->start();
    QMetaObject::invokeMethod(playback_, "requestRealtime", Qt::QueuedConnection);

    data_ = new DataProcessing(project);
    dataThread_ = new JoinedThread(this);
    dataThread_->setObjectName(QStringLiteral("project"));
    data_->moveToThread(dataThread_);
    connect(this, &ShowPlayer::openRequested, data_, &DataProcessing::slot_openScript);
    connect(data_, &DataProcessing::send_loaded, this, &ShowPlayer::loaded);
    connect(data_, &DataProcessing::send_open_failed, this, &ShowPlayer::openFailed);
    connect(data_, &DataProcessing::stoploadingview, this, &ShowPlayer::openEnded);
    dataThread_->start();
}

ShowPlayer::~ShowPlayer() {
    // The player ends: the modules go back to the lighting service, as on a release (a
    // released player gave them back already).
    if (state_ == State::Playing) stopRun();
    if (state_ != State::Released) releaseMemoryModules();
    if (discovery_) {
        discovery_->wait(); // its queued discoveryEnded never runs now
        delete discovery_;
        discovery_ = nullptr;
    }
    data_->cancelOpen(~quint64(0)); // an open still reading ends at once
    // Each thread is waited for until it is gone: the program ends right after this.
    dataThread_->quit();
    dataThread_->waitGone();
    delete data_;
    playback_->haltClockAndWait();
    playbackThread_->quit();
    playbackThread_->waitGone();
    delete playback_; // its thread has ended; it stops the senders' threads
}

// ---- the set-up ------------------------------------------------------------------------------

// The modules the lighting service reports (the virtual rig brings simulated ones).
int ShowPlayer::memoryModules(QVector<int>* leds) {
    MemoryLighting& lighting = MemoryLighting::instance();
    auto* rig = dynamic_cast<VirtualRig*>(&DeviceRegistry::instance().transport());
    lighting.setSimulatedModules(rig ? rig->memorySpec() : QString());
    MemoryModuleTable table;
    const bool found = lighting.initialise(MEMORY_INIT_CODE, table);
    std::lock_guard<std::mutex> lock(table.mutex);
    const int modules = found ? table.moduleCount : 0;
    lighting.publishModules(modules);
    for (int m = 0; m < modules; ++m) leds->append(table.modules[m].ledCount);
    return modules;
}

bool ShowPlayer::setUp(QString* why) {
    rows_.clear();
    QSettings ini(appPaths().boxIniPath, QSettings::IniFormat);
    if (!ini.value(QLatin1String(BOX_STATUS_KEY)).toBool()) {
        *why = QStringLiteral("no confirmed controller set-up in %1: confirm one in the editor first")
                   .arg(appPaths().boxIniPath);
        return false;
    }
    // As the editor's start: every box found is enabled with the devices stored for its
    // number, the keyboard when present, the memory modules the lighting service reports.
    const DiscoveryResult found = discoverBoxes(DeviceRegistry::instance(), true);
    CanvasBox boxes[MAX_CONTROLLER_BOXES];
    for (const DiscoveredBox& d : found.listed) {
        if (d.box < 0 || d.box >= MAX_CONTROLLER_BOXES) continue;
        const StoredPorts stored = readStoredPorts(ini, d.box);
        CanvasBox& b = boxes[d.box];
        b.enabled = true;
        b.boxtype = d.boxtype;
        for (int p = 0; p < PORTS_PER_BOX; ++p) b.codes[p] = storedPortCode(d.boxtype, stored.names[p]);
    }
    QVector<int> memory;
    memoryModules_ = memoryModules(&memory);
    rows_ = planRows(memory, boxes, found.keyboardPresent);
    for (const QString& line : found.notPermitted)
        qWarning().noquote() << "player: present but not permitted:" << line << "- install the udev rules";
    if (rows_.isEmpty()) {
        *why = found.listed.empty() && !found.keyboardPresent
                   ? QStringLiteral("no controller box found")
                   : QStringLiteral("the controller boxes found carry none of the devices of the set-up");
        return false;
    }
    writeRows();
    if (!memory.isEmpty()) playback_->setbrawnmem(MEMORY_INIT_CODE);
    qDebug() << "player: set-up of" << rows_.size() << "rows on" << found.listed.size() << "boxes";
    return true;
}

void ShowPlayer::writeRows() {
    LightProject& project = LightProject::instance();
    writeRowRecords(project, rows_);
    playback_->release_rows();
    for (int row = 0; row < rows_.size(); ++row) {
        const RowPlan& r = rows_[row];
        playback_->assign_row(r.box, r.port, row, r.family);
    }
}

// ---- the show --------------------------------------------------------------------------------

void ShowPlayer::open(const QString& path, Done done) {
    if (setUpWaits()) {
        done(Failure::NoSetup,
             QStringLiteral("the editor holds the controller boxes: the player sets up once the editor ends"));
        return;
    }
    if (!hasSetup()) {
        done(Failure::NoSetup, QStringLiteral("the player has no controller set-up to play a show on"));
        return;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        done(Failure::NoSuchFile, QStringLiteral("no such file: %1").arg(path));
        return;
    }
    if (!info.isFile() || !info.isReadable()) {
        done(Failure::NoSuchFile, QStringLiteral("not a readable file: %1").arg(path));
        return;
    }
    opens_.push_back({info.absoluteFilePath(), std::move(done), false});
    emit openRequested(info.absoluteFilePath());
}

void ShowPlayer::loaded(std::shared_ptr<const ProjectLoad> load) {
    if (opens_.empty() || !load) return;
    PendingOpen& open = opens_.front();
    open.answered = true;
    LightProject& project = LightProject::instance();
    const QString mismatch = projectLoadMismatch(project, *load);
    if (!mismatch.isEmpty()) {
        open.done(Failure::BadProject, mismatch);
        return;
    }
    // The new show takes the place of the old one; a show that played starts again from
    // its beginning.
    const bool wasPlaying = state_ == State::Playing;
    if (wasPlaying) stopRun();
    project.undo.clear();
    project.clearAllBlocks();
    QString error;
    applyProjectLoad(project, *load, &error);
    if (!error.isEmpty()) qWarning().noquote() << "player:" << error;
    positionX_ = TIMELINE_ORIGIN_X;
    playAfterRelease_ = playAfterRelease_ || wasPlaying;
    if (wasPlaying) startRun(TIMELINE_ORIGIN_X);
    if (file_ != open.path) {
        file_ = open.path;
        emit fileChanged();
    }
    qDebug().noquote() << "player: opened" << file_;
    open.done(Failure::None, QString());
}

void ShowPlayer::openFailed(const QString& message) {
    if (opens_.empty()) return;
    PendingOpen& open = opens_.front();
    open.answered = true;
    qWarning().noquote() << "player: could not open" << open.path << "-" << message;
    open.done(Failure::BadProject, message);
}

void ShowPlayer::openEnded() {
    if (opens_.empty()) return;
    PendingOpen open = std::move(opens_.front());
    opens_.pop_front();
    if (!open.answered) open.done(Failure::BadProject, QStringLiteral("the file could not be read"));
}

// ---- playing ---------------------------------------------------------------------------------

void ShowPlayer::startRun(int x) {
    playback_->startPlay(x, LightProject::instance().zoom.load());
}

int ShowPlayer::stopRun() {
    playedBefore_ += quint64(std::max(0L, playback_->framesPlayed()));
    skippedBefore_ += quint64(std::max(0L, playback_->framesSkipped()));
    return playback_->stopPlay();
}

void ShowPlayer::play() {
    if (state_ == State::Released) {
        playAfterRelease_ = true;
        return;
    }
    if (state_ == State::Playing) return;
    startRun(positionX_);
    setState(State::Playing);
}

void ShowPlayer::stop() {
    if (state_ == State::Released) {
        playAfterRelease_ = false;
        return;
    }
    if (state_ != State::Playing) return;
    positionX_ = stopRun();
    setState(State::Stopped);
}

void ShowPlayer::seek(double seconds) {
    const double frames = std::isfinite(seconds) ? std::round(seconds * 1000.0 / FRAME_MS) : 0.0;
    const int frame = int(std::clamp(frames, 0.0, double(MAX_FRAMES - 1)));
    const int x = frameToX(frame, LightProject::instance().zoom.load());
    if (state_ == State::Playing) {
        stopRun();
        startRun(x);
    } else {
        positionX_ = x;
    }
}

double ShowPlayer::position() const {
    const int x = state_ == State::Playing ? playback_->playPosition() : positionX_;
    const int zoom = std::max(1, LightProject::instance().zoom.load());
    return double(std::max(0, x - TIMELINE_ORIGIN_X)) / zoom * FRAME_MS / 1000.0;
}

quint64 ShowPlayer::framesPlayed() const {
    return playedBefore_ + (state_ == State::Playing ? quint64(std::max(0L, playback_->framesPlayed())) : 0);
}

quint64 ShowPlayer::framesSkipped() const {
    return skippedBefore_ + (state_ == State::Playing ? quint64(std::max(0L, playback_->framesSkipped())) : 0);
}

QString ShowPlayer::stateName() const {
    switch (state_) {
    case State::Playing:
        return QStringLiteral("playing");
    case State::Released:
        return QStringLiteral("released");
    case State::Stopped:
        break;
    }
    return QStringLiteral("stopped");
}

void ShowPlayer::setState(State s) {
    if (s == state_) return;
    state_ = s;
    emit stateChanged();
}

// ---- handing the boxes over ------------------------------------------------------------------

void ShowPlayer::release(const QString& holder) {
    if (!holders_.contains(holder)) holders_.append(holder);
    if (state_ == State::Released) return;
    playAfterRelease_ = state_ == State::Playing;
    if (state_ == State::Playing) positionX_ = stopRun();
    releaseMemoryModules();
    // A rediscovery under way ends first, so that no box is opened after this returns.
    if (discovery_) discovery_->wait();
    DeviceRegistry::instance().closeAll();
    qDebug() << "player: released every box to" << holder;
    setState(State::Released);
}

void ShowPlayer::setUpAfter(const QString& holder, std::function<void()> startUp) {
    startUp_ = std::move(startUp);
    playAfterRelease_ = false;
    if (!holders_.contains(holder)) holders_.append(holder);
    qDebug() << "player: the editor" << holder << "holds the boxes; the set-up waits for it";
    setState(State::Released);
}

// The memory modules are not boxes of ours to close: the lighting service drives them for
// every program. They go back to the service's own lighting, so that the editor's client
// finds them free; the first frame after a resume takes them again.
void ShowPlayer::releaseMemoryModules() {
    if (!memoryModules_) return;
    // The clock's last step has ended first (the stop emptied the senders' rings behind it),
    // then any frame the memory sender still works on: the hand-back runs on the sender's
    // thread after them, so no frame of ours follows it. Each wait is on an atomic the other
    // thread sets, which ThreadSanitizer sees.
    playback_->haltClockAndWait();
    sendcmdthread* sender = playback_->sender(MEMORY_BOX);
    std::atomic<bool> done{false};
    QMetaObject::invokeMethod(
        sender,
        [sender, &done] {
            sender->device_cmdbrawnMem(MEMORY_BOX, 0, MEMORY_SELECT_RELEASE);
            done.store(true, std::memory_order_release);
        },
        Qt::QueuedConnection);
    while (!done.load(std::memory_order_acquire))
        QThread::yieldCurrentThread();
    qDebug() << "player: handed" << memoryModules_ << "memory modules back to the lighting service";
}

void ShowPlayer::resume(const QString& holder) {
    holders_.removeAll(holder);
    if (state_ != State::Released || !holders_.isEmpty()) return;
    if (startUp_) {
        qDebug() << "player: setting up after" << holder;
        auto startUp = std::move(startUp_);
        startUp_ = nullptr;
        const bool play = playAfterRelease_;
        setState(State::Stopped);
        startUp();
        // A Play taken while waiting; the show that start-up opens plays once it is read.
        if (play && hasSetup() && opens_.empty()) this->play();
        return;
    }
    qDebug() << "player: resuming after" << holder;
    startDiscovery([this] {
        if (state_ != State::Released || !holders_.isEmpty()) return; // released again meanwhile
        if (playAfterRelease_) {
            startRun(positionX_);
            state_ = State::Stopped; // setState below reports the change once
            setState(State::Playing);
        } else {
            setState(State::Stopped);
        }
    });
}

void ShowPlayer::rediscover() {
    if (state_ == State::Released) return; // the boxes belong to someone else
    // Every handle may be dead after a sleep: the discovery opens each box anew.
    DeviceRegistry& registry = DeviceRegistry::instance();
    for (int box = 0; box < MAX_CONTROLLER_BOXES; ++box) registry.markBoxStale(box);
    registry.markKeyboardStale();
    startDiscovery([] {});
}

void ShowPlayer::startDiscovery(std::function<void()> then) {
    afterDiscovery_ = std::move(then);
    if (discovery_) {
        discoveryAgain_ = true; // one more after the running one
        return;
    }
    discovery_ = QThread::create([this] {
        discoverBoxes(DeviceRegistry::instance(), true);
        QMetaObject::invokeMethod(this, &ShowPlayer::discoveryEnded, Qt::QueuedConnection);
    });
    discovery_->setObjectName(QStringLiteral("discovery"));
    discovery_->start();
}

void ShowPlayer::discoveryEnded() {
    if (!discovery_) return;
    discovery_->wait();
    delete discovery_;
    discovery_ = nullptr;
    if (state_ == State::Released && !holders_.isEmpty()) {
        // Released while it ran: what it opened is closed again.
        DeviceRegistry::instance().closeAll();
        discoveryAgain_ = false;
        return;
    }
    if (discoveryAgain_) {
        discoveryAgain_ = false;
        startDiscovery(std::move(afterDiscovery_));
        return;
    }
    qDebug() << "player: boxes found again";
    if (afterDiscovery_) {
        auto then = std::move(afterDiscovery_);
        afterDiscovery_ = nullptr;
        then();
    }
    emit rediscovered();
}

} // namespace lw

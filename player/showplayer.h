#pragma once
// The player without a window: the confirmed set-up's device rows, a show read from a
// project file, and the playback driver that plays it on the boxes, looping as the editor
// does. It can let go of every box for the editor (release) and take them back (resume).
//
// Threads:
//  * ShowPlayer lives on the main thread; every public call comes from there (the D-Bus
//    object, start-up, the power and hot-plug monitors). It plays the part the window plays
//    in the editor: it is the "GUI thread" of cmd_compute and DataProcessing.
//  * cmd_compute lives on the "playback" thread and starts its twenty senders on threads of
//    their own; the main thread talks to it through its GUI-thread calls only (startPlay,
//    stopPlay, assign_row, setbrawnmem, playPosition, the frame counters).
//  * DataProcessing lives on the "project" thread; opens reach it as queued signals and its
//    answers come back queued to the main thread.
//  * release() waits, bounded by a frame's work, for the playback thread's current step and
//    then for the memory sender to hand the modules back on its own thread (each through an
//    atomic that thread sets); neither thread ever waits for the main thread.
//  * A rediscovery (resume, logind's resume, a box plugged in) runs on a short-lived
//    "discovery" thread, one at a time; it only opens boxes into the device registry, whose
//    locks guard the handles. Its end reaches the main thread as a queued call, and the
//    main thread waits for the thread before starting another or going away.
#include "core/setupplan.h"
#include "platform/joinedthread.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <deque>
#include <functional>
#include <memory>

class QThread;
class cmd_compute;

namespace lw {

class DataProcessing;
struct ProjectLoad;

class ShowPlayer : public QObject {
    Q_OBJECT
public:
    enum class State { Stopped, Playing, Released };
    // Why a call failed, as the D-Bus errors name it.
    enum class Failure { None, NoSuchFile, BadProject, NoSetup };
    using Done = std::function<void(Failure failure, const QString& message)>;

    explicit ShowPlayer(QObject* parent = nullptr);
    // Stops the show and hands the memory modules back to the lighting service.
    ~ShowPlayer() override;

    // Finds the boxes and builds the device rows of the confirmed set-up, as the editor does
    // on a start that finds its set-up again. False (with the reason in *why) when there is
    // no confirmed set-up or it gives no row; the player then refuses to open a show.
    bool setUp(QString* why);
    bool hasSetup() const { return !rows_.isEmpty(); }
    // The editor held the boxes when the player started: nothing is opened, not even to set
    // up, until holder has called Resume or is gone (and every later holder too). startUp
    // then runs on the main thread; it sets up and opens the first show. Until then the
    // state is "released", a Play is remembered and an Open is refused (NoSetup).
    void setUpAfter(const QString& holder, std::function<void()> startUp);
    bool setUpWaits() const { return bool(startUp_); }
    const QVector<RowPlan>& rows() const { return rows_; }

    // Reads a project file on the project thread and, once it is read whole and fits the
    // set-up, puts it in place of the show, which starts again from its beginning if it was
    // playing. done is called on the main thread with the outcome; a file that cannot be
    // used leaves the show that plays as it is.
    void open(const QString& path, Done done);
    void play();
    void stop();
    // Moves the play line to seconds (0..60, clamped); playing goes on from there.
    void seek(double seconds);
    // Stops the output and closes every box for a holder (a D-Bus caller). Returns once the
    // boxes are closed. Nothing opens a box while any holder remains.
    void release(const QString& holder);
    // The holder is done (or gone); when none is left the boxes are found again and the
    // show carries on as it was before the first release.
    void resume(const QString& holder);
    // The system woke up, or a box came: the boxes are looked for again while the show
    // plays on from where the clock says.
    void rediscover();

    State state() const { return state_; }
    QString stateName() const;
    QString file() const { return file_; }
    double position() const; // seconds from the start of the show
    quint64 framesPlayed() const;
    quint64 framesSkipped() const;
    cmd_compute& playback() { return *playback_; }

signals:
    void stateChanged();
    void fileChanged();
    // The boxes were found again after a resume or a rediscovery.
    void rediscovered();
    // For the project thread (queued).
    void openRequested(QString path);

private:
    void loaded(std::shared_ptr<const ProjectLoad> load);
    void openFailed(const QString& message);
    void openEnded();
    void setState(State s);
    void startRun(int x);
    int stopRun(); // the x the clock stopped at
    void startDiscovery(std::function<void()> then);
    void discoveryEnded();
    int memoryModules(QVector<int>* leds);
    void writeRows();
    void releaseMemoryModules();

    cmd_compute* playback_ = nullptr;
    JoinedThread* playbackThread_ = nullptr;
    DataProcessing* data_ = nullptr;
    JoinedThread* dataThread_ = nullptr;

    QVector<RowPlan> rows_;
    int memoryModules_ = 0; // found by the set-up
    State state_ = State::Stopped;
    QString file_;
    int positionX_ = TIMELINE_ORIGIN_X; // where the line stands while not playing
    bool playAfterRelease_ = false;
    QStringList holders_;
    quint64 playedBefore_ = 0, skippedBefore_ = 0; // the counts of runs that ended

    // Opens under way, oldest first; each ends with the project thread's stoploadingview.
    struct PendingOpen {
        QString path;
        Done done;
        bool answered = false;
    };
    std::deque<PendingOpen> opens_;

    QThread* discovery_ = nullptr; // the running rediscovery
    bool discoveryAgain_ = false;
    std::function<void()> afterDiscovery_;
    std::function<void()> startUp_; // the set-up that waits for the editor to end
};

} // namespace lw

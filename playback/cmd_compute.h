#pragma once
// The playback driver: it owns the play clock, and for every play-line position it decides,
// row by row, which block is under the line and tells the command senders through the
// signal of the row's family.
//
// Threads:
//  * cmd_compute lives on the playback thread (TimeBar moves it there). The play clock
//    ticks there, on absolute deadlines, and each tick decides its frame at once: nothing on
//    that path waits for the GUI thread, so a busy or blocked window skips no frame.
//    receive_frame (scrubbing) and the other slots run there too, queued from the GUI thread.
//  * startPlay, stopPlay and playPosition are called from the GUI thread. They share with the
//    clock only atomics: run_ (bumped by every start and stop; a tick of an older run stops
//    its clock instead of playing) and playX_ (the position last played, which the GUI reads
//    at its own rate to move the red line). The clock itself (clock_, runningRun_,
//    lastEndRow_) is the playback thread's alone.
//  * assign_row, set_block_led, send_select_cmd and release_rows are called directly from
//    the GUI thread. set_block_led's preview reaches the sender through its call ring, as
//    the frames do (the ring takes calls from both threads under its own lock).
//  * The twenty senders (index 0..19; 16 the keyboard, 17 the memory modules) each live on
//    a QThread of their own, created and started here and stopped by the destructor. The
//    family signals are emitted for every decision; the call itself is queued to the
//    sender of the row's box alone (a sender acts only when the box argument is its own
//    index, so the others would drop it). What each sender shows goes into the preview
//    buffer (preview()), the one way the canvas learns it.
//
// Send state per row:
//  * box, port, family: written by the GUI thread (assign_row, once per row until
//    release_rows), read by the playback thread; atomics, family written last (release)
//    and read first (acquire), so a reader that sees a family also sees its box and port.
//  * sent, idle, inBlock: playback thread only.
//
// The block tables are read under the row's read lock (LightProject::readRow) for the whole
// walk of a row. Nothing on the tick path allocates: receive_frame stores each call in its
// sender's call ring and rings the sender's doorbell once per step (sendcmdthread::wake),
// which posts no event.
#include "core/lightproject.h"
#include "playback/playclock.h"
#include "core/previewbuffer.h"
#include "playback/rowwalk.h"
#include "platform/joinedthread.h"

#include <QObject>

#include <atomic>
#include <memory>

class QThread;
class sendcmdthread;
namespace lw {
class Latch;

// Where the show's colours for the rows of network controllers go while it plays (the
// lighting client's feed, playback/sdklink.h). Called on the playback thread once per frame
// and network row with the row's LEDs 0..n-1; it must neither block nor allocate.
class NetworkOutput {
public:
    virtual ~NetworkOutput() = default;
    virtual void rowColours(int row, const uint32_t* rgb, int n) = 0;
    // After the frame's last row: what the rows handed over may go out now, together.
    virtual void frameDone() {}
};
} // namespace lw

class cmd_compute : public QObject {
    Q_OBJECT
public:
    // Where the senders live: each on a thread of its own (the editor), or on the thread
    // that creates cmd_compute (tests that watch the calls arriving at a sender).
    enum class SenderThreads { Own, Caller };

    static constexpr int SENDERS = lw::SENDER_BOXES;
    static constexpr int KEEP_ALIVE_STEPS = lw::KEEP_ALIVE_STEPS; // steps between repeated off-signals

    explicit cmd_compute(lw::LightProject& project, SenderThreads threads = SenderThreads::Own,
                         QObject* parent = nullptr);
    ~cmd_compute() override;

    // ---- direct calls from the GUI thread --------------------------------------------
    // Registers a row: the send state takes (box, port, family) only while the row has no
    // port yet; the model's record always takes the family and the port its row.
    void assign_row(int box, int port, int row, int family);
    // Stores one LED of one block, registers the row and previews the block on the box's
    // sender (a queued on-call of the family's frame slot with motion 0).
    void set_block_led(int red, int green, int blue, int led, int block, int box, int port, int row,
                       int family);
    // Lights (mode 1) or clears (mode 0) one element on a box for the user's choice.
    void send_select_cmd(int tag, int box, int target, int family, int mode);
    // Forgets every row's registration, for when the rows are built anew from another
    // controller configuration.
    void release_rows();
    // Hands the memory initialisation code to the memory sender (box 17), queued to its
    // thread, which initialises the lighting service with it.
    void setbrawnmem(int code);

    // ---- the play clock ------------------------------------------------------------------
    // GUI thread: play from x at a zoom (also while playing: a new run from x). The first
    // frame is x itself, played as soon as the playback thread takes the request.
    void startPlay(int x, int zoom);
    // GUI thread: the clock stops before its next tick and every frame call still waiting
    // for a sender is dropped. Returns the position last played.
    int stopPlay();
    // The playback thread: stops the clock's timer now.
    void haltClock();
    // Any other thread (the owner, before the playback thread ends): has the clock's timer
    // stopped on the playback thread and waits until it is, at most HALT_WAIT_MS (false when
    // that ran out). The wait is on a latch the playback thread opens, which ThreadSanitizer
    // sees (it cannot see Qt's own locks).
    static constexpr int HALT_WAIT_MS = 1000;
    bool haltClockAndWait();
    // How long the destructor waits, for all senders together, for their last work to end.
    static constexpr int SENDER_END_WAIT_MS = 1000;
    // Any thread: where the play line is, the x of the frame last played (or the start of
    // the run until its first frame).
    int playPosition() const { return playX_.load(std::memory_order_acquire); }
    // Any thread: where the play clock's run stands, for what follows the show in time (the
    // music track): whether it runs, when frame 0 of the run was due (CLOCK_MONOTONIC ns),
    // the x and zoom it started from, and a count that changes with every start, loop and
    // stop. Published by the playback thread as a sequence-counted record of atomics.
    struct ClockRun {
        bool running = false;
        qint64 originNs = 0;
        int startX = lw::TIMELINE_ORIGIN_X;
        int zoom = 1;
        unsigned run = 0;
    };
    ClockRun clockRun() const;
    // Any thread: frames played and skipped by late ticks since the last startPlay.
    long framesPlayed() const { return played_.load(std::memory_order_relaxed); }
    long framesSkipped() const { return skipped_.load(std::memory_order_relaxed); }
    // Any thread: the number of the newest start or stop (see showEmpty).
    unsigned currentRun() const { return run_.load(std::memory_order_acquire); }

    // Any thread: whether the show plays (from startPlay until stopPlay).
    bool playing() const { return playing_.load(std::memory_order_acquire); }
    // Any thread (the network lighting server's): shows colours given from outside the show
    // on a row's device, through its box's sender, and on the preview. False, and nothing
    // shown, while the show plays (the show wins) or when the row has no port of a
    // controller family (LEDs past the port's count are dropped).
    bool showDirect(int row, const uint32_t* rgb, int n);

    // Any thread, before playback starts or while it is stopped: where the rows of network
    // controllers (FAMILY_NETWORK) send their colours; nullptr for nowhere. The owner clears
    // it before the output goes.
    void setNetworkOutput(lw::NetworkOutput* out) { network_.store(out, std::memory_order_release); }

    sendcmdthread* sender(int index) const;
    // The senders' live preview: the newest colours of each row, for the GUI to take.
    lw::PreviewBuffer& preview() { return preview_; }

    struct RowSend {
        std::atomic<int> box{-1}, port{-1}, family{-1};
        lw::RowSendState walk; // sent, idle, inBlock
    };
    // The send state of a row; sent/idle/inBlock only from the playback thread.
    const RowSend& rowState(int row) const { return rows_[row]; }

signals:
    // Each frame the clock plays, on the playback thread, just before it is decided.
    void send_frame(int x);
    // The line reached the end of the latest block and the show starts again at the origin.
    void looped();
    // The show of run has no block left (cleared or replaced while it played): the clock
    // stopped instead of looping over nothing. Compare run with currentRun() before acting.
    void showEmpty(unsigned run);
    void send_cmd(int box, int port, int blockId, int on, int motion);
    void send_cmd36(int box, int port, int blockId, int on, int motion);
    void send_cmdtemp(int box, int port, int blockId, int on, int motion);
    void send_cmdAPI(int box, int port, int blockId, int on, int motion);
    void send_cmd180(int box, int port, int blockId, int on, int motion);
    void send_brawnMem(int on, int port, int blockId, int box, int motion);
    void send_t20GT(int on, int blockId, int box, int motion);

public slots:
    // One step of playback at line position x.
    void receive_frame(int x);
    // Both step at the line's next frame: x = redLineX + zoom.
    void timerframe();
    void frameChangedslot(int ignored);
    void cmdpushstart(int value);
    void change_color_mode();
    // Playback stopped: every frame call still waiting in a sender's ring is dropped, so no
    // port plays on after Stop. Queued from the GUI thread behind the last frame; also safe
    // to call directly from any thread.
    void stop_output();
    // One tick of the play clock at x (the playback thread): the show loops at the end of
    // the latest block, any other x is played.
    void playFrame(int x);

    // The playback thread asks for real-time scheduling (queued to it once it runs).
    void requestRealtime();

private:
    // Requests reach the playback thread as named slots without arguments, whatever they
    // need travelling in atomics: ThreadSanitizer sees those, while a queued functor's data
    // would cross inside Qt, whose locks it cannot see.
    Q_INVOKABLE void beginRequestedRun();
    Q_INVOKABLE void endRun();
    Q_INVOKABLE void haltAndMark();
    void beginRun(int x, int zoom, unsigned run);
    // The row whose last block ends latest (ties to the later row), and where a row's last
    // block ends (0 for a row without blocks).
    int latestEndRow() const;
    int rowEnd(int row) const;
    void emitFor(int family, int box, int port, int blockId, int on, int motion);
    void publishClockRun(bool running); // the playback thread
    // Hands one frame call to the sender of index alone: into its call queue (woken at the
    // end of the step), or at once when the sender lives on the calling thread.
    void deliver(int index, int slot, int a, int b, int c, int d, int e);
    void previewOnSender(int family, int box, int port, int block);
    // A network row's step: the walk decides the block, the colours are the block's own
    // (black between blocks), handed to the network output every frame and to the preview
    // when they change. The playback thread, under the row's read lock.
    void playNetworkRow(int row, int box, int port, const lw::RowBlocks& blocks, int x, lw::RowSendState& walk);

    lw::LightProject& project_;
    lw::PreviewBuffer preview_;
    RowSend rows_[lw::MAX_ROWS];
    bool wakeDue_[SENDERS] = {}; // playback thread only
    lw::PlayClockDriver* clock_;  // a child: on the playback thread with this object
    std::atomic<unsigned> run_{0};
    unsigned runningRun_ = 0; // the run the clock plays (playback thread)
    int lastEndRow_ = 0;      // playback thread
    std::atomic<int> playX_{lw::TIMELINE_ORIGIN_X};
    std::atomic<long> played_{0}, skipped_{0};
    std::atomic<int> requestX_{lw::TIMELINE_ORIGIN_X}, requestZoom_{1}; // of the newest startPlay
    // The published run (clockRun): written by the playback thread only, seq odd meanwhile.
    std::atomic<unsigned> runSeq_{0};
    std::atomic<bool> runRunning_{false};
    std::atomic<qint64> runOriginNs_{0};
    std::atomic<int> runStartX_{lw::TIMELINE_ORIGIN_X}, runZoom_{1};
    std::atomic<bool> playing_{false};
    std::atomic<lw::Latch*> haltLatch_{nullptr}; // of the newest haltClockAndWait
    // The network rows' colours, per port of the network boxes (playback thread only), and
    // their LED counts (written by assign_row on the GUI thread).
    uint32_t netRgb_[lw::MAX_NETWORK_ROWS][lw::MAX_LEDS] = {};
    bool netPreviewed_[lw::MAX_NETWORK_ROWS] = {};
    std::atomic<int> netLeds_[lw::MAX_NETWORK_ROWS] = {};
    std::atomic<lw::NetworkOutput*> network_{nullptr};
    sendcmdthread* senders_[SENDERS] = {};
    std::unique_ptr<lw::JoinedThread> threads_[SENDERS];
};

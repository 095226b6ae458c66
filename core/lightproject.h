#pragma once
// The lighting project model: timeline geometry, device rows, the block tables of every
// row and the per-LED colours of every block, stored per controller box and port.
//
// Memory follows the show: a row's block tables are allocated when the row is first written
// (a row never written reads as empty), and a port's colour table grows to the highest block
// id given a colour. Both happen under the row's or the box's write lock, from editing or
// opening a file, never while playing, which only reads.
//
// Threads and locks (who writes, who reads, under which lock):
//
//  * Block tables of a row (block_id, b_x1, b_x2, block_motion) — one std::shared_mutex per
//    row. Writers: the GUI thread (editing, templates, undo, paste) and the project thread
//    while it opens a file; they hold the row's lock exclusively through RowWrite for the
//    whole edit, so an insertion or deletion is never seen half done. Readers: the playback
//    thread (every tick), the project thread (save) and the GUI thread, through RowRead
//    (shared). Locks of two rows are never held at once, except in ascending row order.
//
//  * Block colour maps of a box (all five ports) — one std::shared_mutex per box.
//    Writers: the GUI thread and the senders (set_block_led, the id shifts), the project
//    thread (open); they hold BoxWrite. Readers: the senders (a whole block at a time, so a
//    block is never seen half-written), the project thread (save), the GUI; they hold
//    BoxRead. A block's colours are copied out under the lock; nothing is allocated while
//    reading.
//
//  * Device records — one std::shared_mutex for all 80 (DevicesWrite / DevicesRead).
//    Writers: the GUI thread (layout, assign_row) and the project thread (open).
//
//  * Scalars shared by every thread (deviceCount, zoom, scale, block_unit, edit_pending,
//    redLineX) are std::atomic.
//
//  * The undo list has its own mutex (UndoList below); a snapshot is built under the row's
//    and the box's read locks.
//
// Lock order, where more than one is taken: devices, then row(s) ascending, then box(es)
// ascending, then the undo list.
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace lw {

// Timeline geometry and capacities: the one definition of each.
constexpr int TIMELINE_ORIGIN_X = 5;        // x of frame 0
constexpr int MAX_FRAMES = 3000;            // frames in a project
constexpr int FRAME_MS = 20;                // one frame lasts 20 ms (50 fps)
constexpr int PLAYBACK_DURATION_MS = 60000; // the whole strip at normal speed
constexpr int BLOCK_UNIT_START = 25;        // half the length of a new block, in frames
constexpr int ROW_HEIGHT = 25;              // pixel height of a device row
constexpr int MAX_ROWS = 80;                // device rows
constexpr int MAX_BLOCK_IDS = 4000;         // block id slots per row; id 0 never used
constexpr int MAX_BLOCK_ID = MAX_BLOCK_IDS - 1;
constexpr int MAX_BOXES = 24;               // boxes 0..23
constexpr int SENDER_BOXES = 20;            // boxes 0..19 have a sender; the network boxes none
constexpr int MAX_CONTROLLER_BOXES = 16;    // USB controller boxes 0..15
constexpr int PORTS_PER_BOX = 5;            // ports 0..4
constexpr int LED_SLOTS = 113;              // LEDs carried when block colours move to another id
constexpr int SNAPSHOT_LEDS = 180;          // LEDs kept per block in an undo snapshot
constexpr int MAX_LEDS = 180;               // LED indices 0..179 can hold a colour
constexpr int KEYBOARD_BOX = 16;
constexpr int MEMORY_BOX = 17;
constexpr int NETWORK_BOX = 18;             // boxes 18..23 hold the rows of network controllers
constexpr int NETWORK_BOXES = 6;
constexpr int MAX_NETWORK_ROWS = NETWORK_BOXES * PORTS_PER_BOX; // one per port of those boxes
static_assert(NETWORK_BOX + NETWORK_BOXES <= MAX_BOXES, "the network boxes are boxes of the model");
constexpr int MAX_MEMORY_MODULES = 8;       // memory modules the lighting service may drive
constexpr int ZOOM_LEVELS[] = {1, 2, 4, 8};

// Family codes stored in DeviceRecord::Product.
enum Family : int {
    FAMILY_12 = 0,
    FAMILY_36 = 1,
    FAMILY_TEMP = 2,
    FAMILY_API = 3,
    FAMILY_180 = 4,
    FAMILY_MEMORY = 5,
    FAMILY_KEYBOARD = 10,
    FAMILY_NETWORK = 20, // a controller of another program's lighting server
};
bool isValidFamily(int family);

// x just past the end of the strip at a zoom.
constexpr int stripEnd(int zoom) { return MAX_FRAMES * zoom + TIMELINE_ORIGIN_X; }
// x of frame f at a zoom.
constexpr int frameToX(int frame, int zoom) { return TIMELINE_ORIGIN_X + frame * zoom; }

// Colour packed as one integer, red in the low byte: R | G << 8 | B << 16.
constexpr uint32_t packRgb(int r, int g, int b) {
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}
constexpr int rgbRed(uint32_t c) { return int(c & 0xFF); }
constexpr int rgbGreen(uint32_t c) { return int((c >> 8) & 0xFF); }
constexpr int rgbBlue(uint32_t c) { return int((c >> 16) & 0xFF); }
int clampComponent(int v); // 0..255

// One table of a row: MAX_BLOCK_IDS entries, read and written as an array (t[id], t + 1).
template <typename T>
class BlockTable {
public:
    BlockTable() = default;
    BlockTable(const BlockTable&) = delete;
    BlockTable& operator=(const BlockTable&) = delete;
    operator T*() { return data_; }
    operator const T*() const { return data_; }

private:
    friend class RowBlocks;
    T* data_ = nullptr;
};

// The block tables of one row, every entry 0 until written. Their storage comes zero-filled
// from the system and takes memory only where it is written, so a row holds the memory of
// the ids it uses, not of all MAX_BLOCK_IDS.
class RowBlocks {
public:
    RowBlocks();
    RowBlocks(const RowBlocks& other);
    RowBlocks(RowBlocks&& other) noexcept;
    RowBlocks& operator=(const RowBlocks& other);
    RowBlocks& operator=(RowBlocks&& other) noexcept;
    ~RowBlocks();

    int32_t block_id = 1;              // next free id; 1 = no block
    BlockTable<int32_t> b_x1;          // first pixel of the block; 0 = empty slot
    BlockTable<int32_t> b_x2;          // just past the last pixel
    BlockTable<uint8_t> block_motion;  // Motion flag, 0 or 1

private:
    void point(void* storage);
    void* storage_ = nullptr;
};

// The LED colours of one block of one port. Every LED reads black until painted: an LED
// that was never given a colour is black.
struct BlockColours {
    std::array<uint32_t, MAX_LEDS> rgb{};
};

struct PortRecord {
    int32_t deviceRow = 0; // the row whose device hangs on this port
    // Colours per block id, as far as the highest id given one; a null entry, or an id past
    // the end, is a block with no painted LED.
    std::vector<std::unique_ptr<BlockColours>> blocks;
    // The colours of a block, or null.
    const BlockColours* colours(int block) const {
        return block >= 0 && size_t(block) < blocks.size() ? blocks[size_t(block)].get() : nullptr;
    }
};

struct BoxRecord {
    PortRecord ports[PORTS_PER_BOX];
};

struct DeviceRecord {
    int32_t Box = 0;
    int32_t Device = 0;
    int32_t Product = 0;
    int32_t DeviceType = 0;
    QString RGB;
    int32_t LED_Num = 0;
    // A network controller's row (FAMILY_NETWORK): the controller's name and location as its
    // server reports them, which find it again when the server's list changes.
    QString remoteName, remoteLocation;
    // Copies of the row's block positions, filled when a project is opened and used to
    // rebuild the row's widgets.
    std::vector<int32_t> savedStart, savedEnd;
    // Copies of the row's block colours, written before selected blocks are moved.
    std::vector<BlockColours> savedColours;
};

// One undo snapshot of one row (only the row it saves, not every row's capacity).
struct SnapshotBlock {
    int32_t start = 0, end = 0, width = 0;
    uint8_t motion = 0;
    std::array<uint32_t, SNAPSHOT_LEDS> rgb{};
};
struct RowSnapshot {
    int32_t row = 0;
    int32_t blockCount = 1; // block_id of the row when taken
    int32_t zoom = 1;       // scale when taken
    std::vector<SnapshotBlock> blocks; // index 0 is block id 1
    size_t bytes() const { return sizeof(*this) + blocks.capacity() * sizeof(SnapshotBlock); }
};

// The undo list: ten entries at most, the oldest dropped. Guarded so a snapshot is never
// built while another is taken or restored.
class UndoList {
public:
    static constexpr int CAPACITY = 10;
    void push(RowSnapshot snap); // set_undo_list steps 1, 2 and 4
    bool takeLatest(RowSnapshot* out); // undo steps 1 and 6; false when undoCount is 0
    void clear();
    int undoCount() const;
    size_t bytes() const;

private:
    mutable std::mutex mutex_;
    std::deque<RowSnapshot> entries_;
    int undoCount_ = 0;
};

class LightProject {
public:
    LightProject();
    LightProject(const LightProject&) = delete;
    LightProject& operator=(const LightProject&) = delete;

    // The process-wide model: created zero-filled on first use, never freed.
    static LightProject& instance();

    // ---- guards -------------------------------------------------------------------
    class RowRead {
    public:
        const RowBlocks& operator*() const { return *r_; }
        const RowBlocks* operator->() const { return r_; }
    private:
        friend class LightProject;
        RowRead(const RowBlocks* r, std::shared_mutex& m) : r_(r), lock_(m) {}
        const RowBlocks* r_;
        std::shared_lock<std::shared_mutex> lock_;
    };
    class RowWrite {
    public:
        RowBlocks& operator*() const { return *r_; }
        RowBlocks* operator->() const { return r_; }
    private:
        friend class LightProject;
        RowWrite(RowBlocks* r, std::unique_lock<std::shared_mutex>&& lock) : r_(r), lock_(std::move(lock)) {}
        RowBlocks* r_;
        std::unique_lock<std::shared_mutex> lock_;
    };
    RowRead readRow(int row) const;   // row must be 0..MAX_ROWS-1
    RowWrite writeRow(int row);       // allocates the row's tables on its first write
    // Rows whose tables are allocated (a measure of memory).
    int allocatedRows() const;

    class BoxRead {
    public:
        // Colour of one LED (black when never painted or out of range).
        uint32_t rgb(int port, int block, int led) const;
        // Copies LEDs 0..count-1 of a block into out; false when the block has no colour.
        bool copyBlock(int port, int block, uint32_t* out, int count) const;
        const BoxRecord& record() const { return *b_; }
    private:
        friend class LightProject;
        BoxRead(const BoxRecord* b, std::shared_mutex& m) : b_(b), lock_(m) {}
        const BoxRecord* b_;
        std::shared_lock<std::shared_mutex> lock_;
    };
    class BoxWrite {
    public:
        uint32_t rgb(int port, int block, int led) const;
        // Stores one LED; false (and nothing stored) when an index is out of range.
        bool setLed(int port, int block, int led, int r, int g, int b);
        // Gives a block its colours (a null pointer clears them); false when out of range.
        bool setBlock(int port, int block, std::unique_ptr<BlockColours> colours);
        void clearBlock(int port, int block);
        void clearPort(int port); // and frees the port's colour table
        // The id shifts: insert copies id-1 into id for ids n-1 down to i+1, delete copies
        // id+1 into id for ids i to n-2, LEDs 0..LED_SLOTS-1.
        void shiftForInsert(int port, int insertedId, int nextFreeId);
        void shiftForDelete(int port, int deletedId, int nextFreeId);
        void setDeviceRow(int port, int row);
        BoxRecord& record() const { return *b_; }
    private:
        friend class LightProject;
        BoxWrite(BoxRecord* b, std::shared_mutex& m) : b_(b), lock_(m) {}
        BoxRecord* b_;
        std::unique_lock<std::shared_mutex> lock_;
    };
    BoxRead readBox(int box) const;  // box must be 0..MAX_BOXES-1
    BoxWrite writeBox(int box);

    class DevicesRead {
    public:
        const DeviceRecord& operator[](int row) const { return d_[row]; }
    private:
        friend class LightProject;
        DevicesRead(const DeviceRecord* d, std::shared_mutex& m) : d_(d), lock_(m) {}
        const DeviceRecord* d_;
        std::shared_lock<std::shared_mutex> lock_;
    };
    class DevicesWrite {
    public:
        DeviceRecord& operator[](int row) const { return d_[row]; }
    private:
        friend class LightProject;
        DevicesWrite(DeviceRecord* d, std::shared_mutex& m) : d_(d), lock_(m) {}
        DeviceRecord* d_;
        std::unique_lock<std::shared_mutex> lock_;
    };
    DevicesRead readDevices() const;
    DevicesWrite writeDevices();

    // ---- operations ----------------------------------------------------------------
    // Registers a row's device: Product = family and the port's deviceRow = row.
    // Out-of-range arguments are refused with a log line (returns false).
    bool assign_row(int box, int port, int row, int family);
    // Stores one LED of one block and registers the row (the preview to the hardware is
    // the playback engine's business).
    bool set_block_led(int red, int green, int blue, int led, int block, int box, int port, int row,
                       int family);
    // Convenience single reads (each takes its lock briefly).
    uint32_t ledColour(int box, int port, int block, int led) const;
    int blockCount(int row) const; // block_id of the row

    // Empties every row's block tables and every colour map, freeing their memory; device
    // records stay.
    void clearAllBlocks();
    // Back to the zero-filled start (tests).
    void reset();

    // Builds an undo snapshot of a row (block tables, colours of LEDs 0..179, scale).
    RowSnapshot snapshotRow(int row) const;

    // ---- process-wide scalars --------------------------------------------------------
    std::atomic<int> deviceCount{0};     // rows 0..deviceCount-1 are in use
    std::atomic<int> zoom{1};            // pixels per frame: 1, 2, 4 or 8
    std::atomic<int> scale{1};           // copy of zoom, the divisor of stored positions
    std::atomic<int> block_unit{BLOCK_UNIT_START};
    std::atomic<bool> edit_pending{false};
    std::atomic<int> redLineX{TIMELINE_ORIGIN_X};

    // Memory modules, written by the memory sender (sender 17) when it initialises the
    // lighting service, read by the timeline and the main window: present once that ran,
    // and per module whether it has 5 or 8 LEDs.
    std::atomic<bool> memoryPresent{false};
    std::atomic<bool> memoryFiveLeds[MAX_MEMORY_MODULES] = {};
    std::atomic<bool> memoryEightLeds[MAX_MEMORY_MODULES] = {};

    UndoList undo;

private:
    void freeRows();

    std::unique_ptr<RowBlocks> rows_[MAX_ROWS]; // null until the row is first written
    mutable std::shared_mutex rowLocks_[MAX_ROWS];
    BoxRecord boxes_[MAX_BOXES];
    mutable std::shared_mutex boxLocks_[MAX_BOXES];
    DeviceRecord devices_[MAX_ROWS];
    mutable std::shared_mutex devicesLock_;
};

// The invariants of a row's block tables: ids 1..block_id-1 all present, in order and not
// overlapping, block_id within 1..3999, every block inside the strip at the current zoom.
// Returns an empty string when they hold, otherwise what is wrong.
QString checkConsistency(const RowBlocks& row, int zoom);
QString checkConsistency(const LightProject& project, int row);
QString checkConsistency(const LightProject& project); // every row

} // namespace lw

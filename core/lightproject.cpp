/*
 * Implements the project's shared store: rows of block positions, per-box colour tables and the
 * device records, each behind its own lock. Read and write guards take those locks, and a bounded
 * undo list holds row snapshots. Each row's tables live in one anonymous mapping, so unused block
 * ids take no memory, and a port's colour table grows on the first write to a block. Public
 * setters refuse out-of-range indexes with a warning, readers answer them with zero or an empty
 * row, and the guard factories clamp them after a debug assertion.
 */
#include "core/lightproject.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace lw {

bool isValidFamily(int family) {
    return (family >= FAMILY_12 && family <= FAMILY_MEMORY) || family == FAMILY_KEYBOARD || family == FAMILY_NETWORK;
}

// setLed relies on this, so 300 is stored as 255 and -4 as 0.
int clampComponent(int v) { return std::clamp(v, 0, 255); }

static bool rowInRange(int row) { return row >= 0 && row < MAX_ROWS; }
static bool boxInRange(int box) { return box >= 0 && box < MAX_BOXES; }
static bool portInRange(int port) { return port >= 0 && port < PORTS_PER_BOX; }
static bool blockInRange(int block) { return block >= 0 && block < MAX_BLOCK_IDS; }
static bool ledInRange(int led) { return led >= 0 && led < MAX_LEDS; }

// What a row never written reads as.
static const RowBlocks& emptyRow() {
    // Built once; readers of unwritten rows see its zero positions and motion flags without any
    // row being allocated.
    static const RowBlocks empty;
    return empty;
}

// ---- RowBlocks -------------------------------------------------------------------------
// The three tables lie in one anonymous mapping: its pages are zero and take no memory
// until written, so the ids past those in use cost nothing.

namespace {
// Two int32 tables (b_x1, b_x2) and one byte table (block_motion), each MAX_BLOCK_IDS long and
// back to back, at the offsets point() uses.
constexpr size_t ROW_TABLE_BYTES = MAX_BLOCK_IDS * (2 * sizeof(int32_t) + sizeof(uint8_t));

void* mapRowTables() {
    // Anonymous pages start zeroed, which the empty ids rely on; a failed map is raised as
    // bad_alloc, like a failed new.
    void* p = ::mmap(nullptr, ROW_TABLE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}
} // namespace

RowBlocks::RowBlocks() { point(mapRowTables()); }

// A moved-from source has null storage and leaves the fresh mapping zero; otherwise the whole
// mapping is copied, writing every page of the copy.
RowBlocks::RowBlocks(const RowBlocks& other) : block_id(other.block_id) {
    point(mapRowTables());
    if (other.storage_) std::memcpy(storage_, other.storage_, ROW_TABLE_BYTES);
}

// The source keeps null storage and null table views, which its destructor and later assignments
// accept.
RowBlocks::RowBlocks(RowBlocks&& other) noexcept : block_id(other.block_id) {
    point(std::exchange(other.storage_, nullptr));
    other.point(nullptr);
}

RowBlocks& RowBlocks::operator=(const RowBlocks& other) {
    // Builds the copy first, so a failed mmap throws before this row changes.
    if (this != &other) *this = RowBlocks(other);
    return *this;
}

RowBlocks& RowBlocks::operator=(RowBlocks&& other) noexcept {
    if (this != &other) {
        // The old mapping is released only after the new pointers are in place.
        void* mine = storage_;
        block_id = other.block_id;
        point(std::exchange(other.storage_, nullptr));
        other.point(nullptr);
        if (mine) ::munmap(mine, ROW_TABLE_BYTES);
    }
    return *this;
}

RowBlocks::~RowBlocks() {
    if (storage_) ::munmap(storage_, ROW_TABLE_BYTES);
}

// Points the three table views at fixed offsets in the mapping; null storage clears all three.
void RowBlocks::point(void* storage) {
    storage_ = storage;
    auto* bytes = static_cast<unsigned char*>(storage);
    b_x1.data_ = storage ? reinterpret_cast<int32_t*>(bytes) : nullptr;
    b_x2.data_ = storage ? reinterpret_cast<int32_t*>(bytes + MAX_BLOCK_IDS * sizeof(int32_t)) : nullptr;
    block_motion.data_ = storage ? bytes + 2 * MAX_BLOCK_IDS * sizeof(int32_t) : nullptr;
}

// The colour slot of a block, the port's table grown to hold it (block must be in range).
static std::unique_ptr<BlockColours>& colourSlot(PortRecord& p, int block) {
    // Slots between the old size and block stay null until written.
    if (size_t(block) >= p.blocks.size()) p.blocks.resize(size_t(block) + 1);
    return p.blocks[size_t(block)];
}

// ---- UndoList ------------------------------------------------------------------------

void UndoList::push(RowSnapshot snap) {
    std::lock_guard<std::mutex> lock(mutex_);
    // With nothing left to undo, leftover entries are dropped, so the next push starts a fresh
    // list.
    if (undoCount_ == 0) entries_.clear();
    // At CAPACITY the oldest snapshot goes and the count stays put, so the push after CAPACITY
    // removes the first snapshot.
    if (undoCount_ == CAPACITY) {
        if (!entries_.empty()) entries_.pop_front();
    } else {
        ++undoCount_;
    }
    entries_.push_back(std::move(snap));
}

bool UndoList::takeLatest(RowSnapshot* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (undoCount_ == 0 || entries_.empty()) return false;
    // Takes the newest entry the count covers. With undoCount_ 3 and three entries it takes index
    // 2 and erases it, so the next call takes index 1.
    const size_t index = size_t(std::min<int>(undoCount_, int(entries_.size())) - 1);
    *out = std::move(entries_[index]);
    if (undoCount_ == 1)
        entries_.clear();
    else
        entries_.erase(entries_.begin() + long(index));
    --undoCount_;
    return true;
}

void UndoList::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    undoCount_ = 0;
}

int UndoList::undoCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return undoCount_;
}

size_t UndoList::bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t total = 0;
    // Sums each snapshot's own bytes() under the lock.
    for (const RowSnapshot& s : entries_) total += s.bytes();
    return total;
}

// ---- guards ----------------------------------------------------------------------------

uint32_t LightProject::BoxRead::rgb(int port, int block, int led) const {
    // An invalid port or LED, or a block never written, reads as 0.
    if (!portInRange(port) || !ledInRange(led)) return 0;
    const BlockColours* c = b_->ports[port].colours(block);
    return c ? c->rgb[size_t(led)] : 0;
}

bool LightProject::BoxRead::copyBlock(int port, int block, uint32_t* out, int count) const {
    // When the block has no colours, out gets count zeros and the call returns false.
    count = std::clamp(count, 0, MAX_LEDS);
    const BlockColours* c = portInRange(port) ? b_->ports[port].colours(block) : nullptr;
    if (!c) {
        std::fill(out, out + count, 0u);
        return false;
    }
    std::copy(c->rgb.begin(), c->rgb.begin() + count, out);
    return true;
}

uint32_t LightProject::BoxWrite::rgb(int port, int block, int led) const {
    if (!portInRange(port) || !ledInRange(led)) return 0;
    const BlockColours* c = b_->ports[port].colours(block);
    return c ? c->rgb[size_t(led)] : 0;
}

bool LightProject::BoxWrite::setLed(int port, int block, int led, int r, int g, int b) {
    if (!portInRange(port) || !blockInRange(block) || !ledInRange(led)) return false;
    std::unique_ptr<BlockColours>& c = colourSlot(b_->ports[port], block);
    // A block's colour table is created on the first LED written to it.
    if (!c) c = std::make_unique<BlockColours>();
    c->rgb[size_t(led)] = packRgb(clampComponent(r), clampComponent(g), clampComponent(b));
    return true;
}

bool LightProject::BoxWrite::setBlock(int port, int block, std::unique_ptr<BlockColours> colours) {
    if (!portInRange(port) || !blockInRange(block)) return false;
    // A null argument clears the block rather than storing null.
    if (colours)
        colourSlot(b_->ports[port], block) = std::move(colours);
    else
        clearBlock(port, block);
    return true;
}

void LightProject::BoxWrite::clearBlock(int port, int block) {
    if (!portInRange(port) || !blockInRange(block)) return;
    std::vector<std::unique_ptr<BlockColours>>& blocks = b_->ports[port].blocks;
    if (size_t(block) < blocks.size()) blocks[size_t(block)].reset();
}

void LightProject::BoxWrite::clearPort(int port) {
    if (!portInRange(port)) return;
    // Swapping with an empty vector frees the slot table itself, not just the blocks it owns.
    std::vector<std::unique_ptr<BlockColours>>().swap(b_->ports[port].blocks);
}

// Copies LEDs 0..LED_SLOTS-1 of one block id into another; the LEDs above stay as they are.
static void copySlots(PortRecord& p, int from, int to) {
    const BlockColours* src = p.colours(from);
    // Returns when both ids are unwritten, so shifting across empty ids allocates nothing.
    if (!src && !p.colours(to)) return;
    // Growing the table moves its pointers, not the blocks they own: src stays valid.
    std::unique_ptr<BlockColours>& dst = colourSlot(p, to);
    if (!dst) dst = std::make_unique<BlockColours>();
    if (src)
        std::copy(src->rgb.begin(), src->rgb.begin() + LED_SLOTS, dst->rgb.begin());
    else
        std::fill(dst->rgb.begin(), dst->rgb.begin() + LED_SLOTS, 0u);
}

void LightProject::BoxWrite::shiftForInsert(int port, int insertedId, int nextFreeId) {
    if (!portInRange(port)) return;
    PortRecord& p = b_->ports[port];
    // Walks downward so each id is read before it is overwritten. Inserting at 3 with nextFreeId 6
    // copies 4→5 and then 3→4, leaving id 3's colours for the caller to replace.
    const int top = std::min(nextFreeId - 1, MAX_BLOCK_ID);
    for (int id = top; id >= insertedId + 1 && id >= 1; --id) copySlots(p, id - 1, id);
}

void LightProject::BoxWrite::shiftForDelete(int port, int deletedId, int nextFreeId) {
    if (!portInRange(port)) return;
    PortRecord& p = b_->ports[port];
    // Walks upward so each id is overwritten only after its content moved down. Deleting 3 with
    // nextFreeId 6 copies 4→3 and then 5→4, leaving id 5 as it was.
    for (int id = std::max(deletedId, 0); id <= nextFreeId - 2 && id + 1 < MAX_BLOCK_IDS; ++id)
        copySlots(p, id + 1, id);
}

void LightProject::BoxWrite::setDeviceRow(int port, int row) {
    if (portInRange(port)) b_->ports[port].deviceRow = row;
}

// ---- LightProject ---------------------------------------------------------------------

LightProject::LightProject() = default;

LightProject& LightProject::instance() {
    static LightProject* project = new LightProject; // lives until the process ends
    return *project;
}

LightProject::RowRead LightProject::readRow(int row) const {
    Q_ASSERT(rowInRange(row));
    // Release builds clamp here, so a bad index reads row 0 or the last row instead of leaving the
    // array.
    row = std::clamp(row, 0, MAX_ROWS - 1);
    // The guard takes the lock before it reads the pointer, which only a writer sets.
    RowRead guard(&emptyRow(), rowLocks_[row]);
    // An unallocated row is served as the shared empty row, so reading never allocates.
    if (rows_[row]) guard.r_ = rows_[row].get();
    return guard;
}

LightProject::RowWrite LightProject::writeRow(int row) {
    Q_ASSERT(rowInRange(row));
    row = std::clamp(row, 0, MAX_ROWS - 1);
    std::unique_lock<std::shared_mutex> lock(rowLocks_[row]);
    // The first write allocates the row, and only then does allocatedRows count it.
    if (!rows_[row]) rows_[row] = std::make_unique<RowBlocks>();
    return RowWrite(rows_[row].get(), std::move(lock));
}

int LightProject::allocatedRows() const {
    int n = 0;
    for (int r = 0; r < MAX_ROWS; ++r) {
        // Each row is counted under its own lock, so the total is not one atomic view of all rows.
        std::shared_lock<std::shared_mutex> lock(rowLocks_[r]);
        n += rows_[r] ? 1 : 0;
    }
    return n;
}

LightProject::BoxRead LightProject::readBox(int box) const {
    Q_ASSERT(boxInRange(box));
    box = std::clamp(box, 0, MAX_BOXES - 1);
    return BoxRead(&boxes_[box], boxLocks_[box]);
}

LightProject::BoxWrite LightProject::writeBox(int box) {
    Q_ASSERT(boxInRange(box));
    box = std::clamp(box, 0, MAX_BOXES - 1);
    return BoxWrite(&boxes_[box], boxLocks_[box]);
}

LightProject::DevicesRead LightProject::readDevices() const {
    return DevicesRead(devices_, devicesLock_);
}

LightProject::DevicesWrite LightProject::writeDevices() { return DevicesWrite(devices_, devicesLock_); }

bool LightProject::assign_row(int box, int port, int row, int family) {
    if (!boxInRange(box) || !portInRange(port) || !rowInRange(row) || !isValidFamily(family)) {
        qWarning() << "assign_row: refused box" << box << "port" << port << "row" << row << "family"
                   << family;
        return false;
    }
    {
        // The device record and the port's row link are written under separate locks, the device
        // lock released first. A reader between the two can see one change without the other.
        DevicesWrite d = writeDevices();
        d[row].Product = family;
    }
    writeBox(box).setDeviceRow(port, row);
    return true;
}

bool LightProject::set_block_led(int red, int green, int blue, int led, int block, int box, int port,
                                 int row, int family) {
    if (!boxInRange(box) || !portInRange(port) || !blockInRange(block) || !ledInRange(led) ||
        !rowInRange(row)) {
        qWarning() << "set_block_led: refused led" << led << "block" << block << "box" << box << "port"
                   << port << "row" << row;
        return false;
    }
    writeBox(box).setLed(port, block, led, red, green, blue);
    // The colour is stored before assign_row runs, and the result is assign_row's, which also
    // checks the family.
    return assign_row(box, port, row, family);
}

uint32_t LightProject::ledColour(int box, int port, int block, int led) const {
    if (!boxInRange(box)) return 0;
    return readBox(box).rgb(port, block, led);
}

int LightProject::blockCount(int row) const {
    // Out-of-range rows report 1 rather than asserting.
    if (!rowInRange(row)) return 1;
    return readRow(row)->block_id;
}

void LightProject::clearAllBlocks() {
    // Frees every row and every port's colours but keeps the device records, port-to-row links and
    // undo list.
    freeRows();
    for (int b = 0; b < MAX_BOXES; ++b) {
        BoxWrite w = writeBox(b);
        for (int p = 0; p < PORTS_PER_BOX; ++p) w.clearPort(p);
    }
    edit_pending = false;
}

// Unlike clearAllBlocks, it also resets port links, device records, memory flags, the undo list
// and the view values.
void LightProject::reset() {
    memoryPresent = false;
    for (int m = 0; m < MAX_MEMORY_MODULES; ++m) {
        memoryFiveLeds[m] = false;
        memoryEightLeds[m] = false;
    }
    freeRows();
    for (int b = 0; b < MAX_BOXES; ++b) {
        BoxWrite w = writeBox(b);
        for (int p = 0; p < PORTS_PER_BOX; ++p) {
            w.clearPort(p);
            w.setDeviceRow(p, 0);
        }
    }
    {
        DevicesWrite d = writeDevices();
        for (int r = 0; r < MAX_ROWS; ++r) d[r] = DeviceRecord();
    }
    undo.clear();
    deviceCount = 0;
    zoom = 1;
    scale = 1;
    block_unit = BLOCK_UNIT_START;
    edit_pending = false;
    redLineX = TIMELINE_ORIGIN_X;
}

void LightProject::freeRows() {
    for (int r = 0; r < MAX_ROWS; ++r) {
        // The exclusive lock waits for any guard still using the row before freeing it.
        std::unique_lock<std::shared_mutex> lock(rowLocks_[r]);
        rows_[r].reset();
    }
}

RowSnapshot LightProject::snapshotRow(int row) const {
    RowSnapshot s;
    if (!rowInRange(row)) return s;
    s.row = row;
    // Widths are divided by scale (at least 1), not zoom. Start 5 and end 13 at scale 4 give width
    // 2.
    s.zoom = std::max(1, scale.load());
    int box = 0, port = 0;
    {
        // The device lock is released before the row and box locks are taken.
        DevicesRead d = readDevices();
        box = d[row].Box;
        port = d[row].Device;
    }
    RowRead r = readRow(row);
    s.blockCount = r->block_id;
    // Ids 1..block_id-1 are the blocks; the clamp turns a bad block_id into at most MAX_BLOCK_ID
    // blocks or none.
    const int n = std::clamp(r->block_id - 1, 0, MAX_BLOCK_ID);
    s.blocks.resize(size_t(n));
    for (int j = 1; j <= n; ++j) {
        SnapshotBlock& b = s.blocks[size_t(j - 1)];
        b.start = r->b_x1[j];
        b.end = r->b_x2[j];
        b.width = (b.end - b.start) / s.zoom;
        b.motion = r->block_motion[j];
    }
    if (boxInRange(box) && portInRange(port)) {
        BoxRead colours = readBox(box);
        // Copies only the first SNAPSHOT_LEDS LEDs of each block; blocks without colours get
        // zeros.
        for (int j = 1; j <= n; ++j) colours.copyBlock(port, j, s.blocks[size_t(j - 1)].rgb.data(), SNAPSHOT_LEDS);
    }
    return s;
}

// ---- consistency ------------------------------------------------------------------------

QString checkConsistency(const RowBlocks& row, int zoom) {
    // Returns the first rule the row breaks as text, or an empty string when it keeps them all.
    const int n = row.block_id;
    if (n < 1 || n > MAX_BLOCK_ID) return QStringLiteral("block_id %1 outside 1..%2").arg(n).arg(MAX_BLOCK_ID);
    const int end = stripEnd(zoom);
    int previousEnd = TIMELINE_ORIGIN_X;
    for (int j = 1; j < n; ++j) {
        const int x1 = row.b_x1[j], x2 = row.b_x2[j];
        // A zero start counts as a missing block.
        if (x1 == 0) return QStringLiteral("block %1 of %2 is missing").arg(j).arg(n - 1);
        if (x2 <= x1) return QStringLiteral("block %1 is empty or reversed (%2..%3)").arg(j).arg(x1).arg(x2);
        if (x1 < TIMELINE_ORIGIN_X || x2 > end)
            return QStringLiteral("block %1 (%2..%3) lies outside the strip 5..%4").arg(j).arg(x1).arg(x2).arg(end);
        // Touching blocks pass: 5..7 followed by 7..9 is allowed, since only a start before the
        // previous end fails.
        if (x1 < previousEnd)
            return QStringLiteral("block %1 starts at %2, before the end %3 of block %4")
                .arg(j).arg(x1).arg(previousEnd).arg(j - 1);
        // Motion flags must be 0 or 1.
        if (row.block_motion[j] > 1) return QStringLiteral("block %1 has Motion flag %2").arg(j).arg(row.block_motion[j]);
        previousEnd = x2;
    }
    // Nothing may linger past the pending block.
    for (int j = n + 1; j < MAX_BLOCK_IDS; ++j)
        if (row.b_x1[j] != 0 || row.b_x2[j] != 0) return QStringLiteral("slot %1 past block_id %2 is not empty").arg(j).arg(n);
    return QString();
}

QString checkConsistency(const LightProject& project, int row) {
    // Bounds use the project's zoom, while snapshotRow divides widths by scale.
    return checkConsistency(*project.readRow(row), project.zoom.load());
}

QString checkConsistency(const LightProject& project) {
    for (int r = 0; r < MAX_ROWS; ++r) {
        const QString why = checkConsistency(project, r);
        // Stops at the first broken row; unwritten rows are checked as the shared empty row.
        if (!why.isEmpty()) return QStringLiteral("row %1: %2").arg(r).arg(why);
    }
    return QString();
}

} // namespace lw

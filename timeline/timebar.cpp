#include "timeline/timebar.h"

#include "core/appglobals.h"
#include "playback/cmd_compute.h"
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <QScreen>

#include <algorithm>
#include <optional>

using namespace lw;

namespace {
constexpr int STRIP_HEIGHT = ROW_HEIGHT * MAX_ROWS;
const QColor TRACK(40, 40, 40);
const QColor SEPARATOR(100, 100, 100);
const QColor MOTION_MARK(255, 255, 255, 125);
constexpr int DURATION_W = 32, DURATION_H = 14; // the length tag of a block being resized

QLabel* makeLabel(QWidget* parent, const char* style, int w, int h) {
    QLabel* l = new QLabel(parent);
    l->setStyleSheet(QString::fromLatin1(style));
    l->resize(w, h);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}
} // namespace

TimeBar::TimeBar(LightProject& project, QWidget* parent)
    : QWidget(parent), project_(project), editor_(project) {
    setMouseTracking(true); // the resize cursor over a block's grip
    setAttribute(Qt::WA_OpaquePaintEvent);
    colours_.resize(ColorBlock::MAX_STOPS);
    guideLine_ = makeLabel(this, "background-color:rgba(255,255,255,125)", 1, 10000);
    guideLine_->hide();
    dropLabel_ = makeLabel(this, "background-color:rgba(255,255,255,75)", 0, ColorBlock::HEIGHT);
    dropLabel_->hide();
    // The length of a block being resized, at the foot of its row, legible.
    durationLabel_ = makeLabel(this, "background-color:rgba(80,80,80,127);color:white", DURATION_W, DURATION_H);
    durationLabel_->setText(QStringLiteral("1.0s"));
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(qRound(lw::MIN_CAPTION_PIXELS * lw::dpiScale));
    durationLabel_->setFont(small);
    durationLabel_->hide();
    redLine_ = makeLabel(this, "background-color:red", 1, 10000);
    redLine_->move(editor_.lineX(), 0);
    fitToStrip();

    playback_ = new cmd_compute(project_);
    playback_->moveToThread(&playbackThread_);
    playbackThread_.setObjectName(QStringLiteral("playback"));
    playbackThread_.start(QThread::InheritPriority);
    // The play clock asks for real-time scheduling where the system grants it.
    QMetaObject::invokeMethod(playback_, "requestRealtime", Qt::QueuedConnection);
    editor_.setPlayback(playback_);

    connect(this, &TimeBar::send_frame, playback_, &cmd_compute::receive_frame);
    connect(this, &TimeBar::send_move_frame, playback_, &cmd_compute::receive_frame);
    previewRgb_.resize(MAX_LEDS);
    previewTimer_.setSingleShot(true);
    connect(&previewTimer_, &QTimer::timeout, this, &TimeBar::drainPreview);
    connect(&previewBell_, &Doorbell::rung, this, &TimeBar::previewDue);
    playback_->preview().setNotify([this] { previewBell_.ring(); });
    connect(this, &TimeBar::send_save_undo_list, &editor_, &TimelineEditor::set_undo_list);

    connect(&editor_, &TimelineEditor::send_id, this, &TimeBar::send_id);
    connect(&editor_, &TimelineEditor::send_rgb, this, &TimeBar::send_rgb);
    connect(&editor_, &TimelineEditor::chnage_bar, this, &TimeBar::chnage_bar);
    connect(&editor_, &TimelineEditor::send_fannum, this, &TimeBar::send_fannum);
    connect(&editor_, &TimelineEditor::send_frame, this, &TimeBar::send_frame);
    connect(&editor_, &TimelineEditor::send_move_frame, this, &TimeBar::send_move_frame);
    connect(&editor_, &TimelineEditor::send_white_line_pos, this, &TimeBar::send_white_line_pos);
    connect(&editor_, &TimelineEditor::rowChanged, this, &TimeBar::updateRow);
    connect(&editor_, &TimelineEditor::marksChanged, this, &TimeBar::updateRow);
    connect(&editor_, &TimelineEditor::ledShown, this, &TimeBar::showLed);
    connect(&editor_, &TimelineEditor::lineMoved, this, &TimeBar::moveRedLine);
    connect(&editor_, &TimelineEditor::guideMoved, this, &TimeBar::moveGuide);
    connect(&editor_, &TimelineEditor::dragEnded, this, &TimeBar::endGesture);
    connect(&editor_, &TimelineEditor::save_rgb_map, this, &TimeBar::save_rgb_map);
    connect(&editor_, &TimelineEditor::save_edit_map, this, &TimeBar::save_edit_map);
}

TimeBar::~TimeBar() {
    if (editor_.isPlaying()) editor_.pushstop();
    playback_->haltClockAndWait(); // the clock's timer stops on its own thread before that ends
    playbackThread_.quit();
    playbackThread_.wait();
    delete playback_; // its thread has ended; it stops the senders' threads
}

ColorBlock TimeBar::block(int row, int id) const {
    ColorBlock b;
    if (row < 0 || row >= MAX_ROWS || id < 1 || id >= MAX_BLOCK_IDS) return b;
    {
        const LightProject::RowRead r = project_.readRow(row);
        const int top = r->b_x1[r->block_id] != 0 ? r->block_id : r->block_id - 1;
        if (id > top || r->b_x1[id] == 0) return b;
        b.x = r->b_x1[id];
        b.width = r->b_x2[id] - r->b_x1[id];
        b.motion = r->block_motion[id] != 0;
    }
    b.row = row;
    b.blockId = id;
    b.deviceType = editor_.rowInfo(row).deviceType;
    b.editing = editor_.isSelected(row, id);
    if (resizing_ && row == gestureRow_ && id == gestureId_) b.width = resizeWidth_;
    return b;
}

ColorBlock TimeBar::blockAt(QPoint p) const {
    if (p.y() < 0) return ColorBlock();
    const int row = p.y() / ROW_HEIGHT;
    const int local = p.y() - ROW_HEIGHT * row;
    if (row >= MAX_ROWS || local < 1 || local > ColorBlock::HEIGHT) return ColorBlock();
    int id = 0;
    {
        const LightProject::RowRead r = project_.readRow(row);
        const int top = r->b_x1[r->block_id] != 0 ? r->block_id : r->block_id - 1;
        // Blocks lie in id order along the row: the last one starting at or before x.
        const int* first = r->b_x1 + 1;
        const int* past = std::upper_bound(first, first + top, p.x());
        id = int(past - first); // ids 1..id start at or before x
        // The block being resized reaches as far as it is dragged.
        const int end = resizing_ && row == gestureRow_ && id == gestureId_ ? r->b_x1[id] + resizeWidth_ : r->b_x2[id];
        if (id < 1 || p.x() > end) return ColorBlock();
    }
    return block(row, id);
}

void TimeBar::fitToStrip() {
    resize(stripEnd(project_.zoom.load()) + 20, STRIP_HEIGHT + 2);
}

// ---- following the model -------------------------------------------------------------------------

void TimeBar::updateRow(int row) {
    if (row < 0 || row >= MAX_ROWS) return;
    update(0, ROW_HEIGHT * row, width(), ROW_HEIGHT);
    redLine_->raise();
}

void TimeBar::updateBlock(int row, int id) {
    const ColorBlock b = block(row, id);
    if (b.valid()) update(b.rect().adjusted(0, -1, 0, 1));
}

void TimeBar::showLed(int row, int id, int, int, int, int) {
    // The colour reaches the model through save_color right after; the block is drawn
    // from there once the paint comes.
    updateBlock(row, id);
}

void TimeBar::previewDue() {
    if (previewTimer_.isActive()) return;
    const QScreen* shown = screen();
    previewTimer_.start(
        previewDrainDelayMs(lastPreview_.isValid() ? lastPreview_.elapsed() : -1, shown ? shown->refreshRate() : 0));
}

void TimeBar::drainPreview() {
    lastPreview_.restart();
    PreviewBuffer& preview = playback_->preview();
    preview.drained(); // colours published from here on notify again
    int count = 0;
    for (int row = 0; row < MAX_ROWS; ++row)
        if (preview.take(row, previewRgb_.data(), &count)) emit send_preview(row, previewRgb_.data(), count);
}

void TimeBar::moveRedLine(int x) {
    redLine_->move(x, 0);
    redLine_->raise();
}

void TimeBar::moveGuide(int x) {
    // The guide follows only while the row's first block would still fit before the strip end.
    int firstWidth = 0;
    {
        const LightProject::RowRead r = project_.readRow(editor_.currentRow());
        if (r->block_id > 1) firstWidth = r->b_x2[1] - r->b_x1[1];
    }
    if (x + firstWidth > stripEnd(project_.zoom.load())) return;
    guideLine_->move(x, 0);
}

// ---- slots -----------------------------------------------------------------------------------------

void TimeBar::newblock(int red, int green, int blue, int led, int deviceType) {
    editor_.newblock(red, green, blue, led, deviceType);
    redLine_->raise();
}

void TimeBar::save_color(int red, int green, int blue, int led, int block, int box, int port, int row,
                         int family) {
    editor_.save_color(red, green, blue, led, block, box, port, row, family);
    if (led >= 0) updateBlock(row, block);
}

void TimeBar::change_block_size(int direction, int zoom) {
    editor_.change_block_size(direction, zoom);
    fitToStrip();
}

void TimeBar::pushstart() {
    editor_.pushstart();
    redLine_->raise();
    update();
}

void TimeBar::pushstop() {
    editor_.pushstop();
    update();
}

void TimeBar::hideDragFeedback() {
    dropLabel_->hide();
    guideLine_->hide();
}

void TimeBar::endGesture() {
    // The row changed under a drag or a resize: the gesture is over, nothing is dropped.
    if (resizing_) updateBlock(gestureRow_, gestureId_);
    resizing_ = dragArmed_ = moved_ = false;
    gestureRow_ = -1;
    gestureId_ = 0;
    editor_.setBlockDrag(false);
    hideDragFeedback();
}

// The selected blocks of the row dragged so that the dragged block would start at p.x():
// while pressed the drop label and the guide follow, on release they are moved.
void TimeBar::move_function(QPoint p, int row, int pressed) {
    if (!pressed) {
        // Every release ends the drag, whatever happened to the row meanwhile.
        const bool wasDragging = editor_.blockDrag();
        editor_.setBlockDrag(false);
        hideDragFeedback();
        if (!wasDragging) return;
    }
    if (row != editor_.currentRow() || row != gestureRow_) return;
    const int delta = p.x() - gestureX_;
    int first = 0, lastEnd = 0;
    {
        const LightProject::RowRead r = project_.readRow(row);
        for (int j = 1; j < MAX_BLOCK_IDS && r->b_x1[j] != 0; ++j) {
            if (!editor_.isSelected(row, j)) continue;
            if (first == 0) first = r->b_x1[j];
            lastEnd = r->b_x2[j];
        }
    }
    if (first == 0) return;
    const int left = first + delta, right = lastEnd + delta;
    const bool fits = left >= TIMELINE_ORIGIN_X && right <= stripEnd(project_.zoom.load());
    if (pressed) {
        editor_.setBlockDrag(true);
        if (!fits) return;
        dropLabel_->setGeometry(left, ROW_HEIGHT * row + 1, right - left, ColorBlock::HEIGHT);
        dropLabel_->show();
        dropLabel_->raise();
        guideLine_->move(left, 0);
        guideLine_->show();
        guideLine_->raise();
        return;
    }
    if (delta == 0) {
        if (!editor_.ctrlMode()) editor_.edit_block(gestureId_, row);
    } else if (fits) {
        emit frameselectionmove(left);
        editor_.moveSelected(left);
    }
}

void TimeBar::showDuration(int x, int width, int row) {
    durationLabel_->setText(durationText(width, project_.zoom.load()));
    durationLabel_->move(width < DURATION_W + 1 ? x : x + width - DURATION_W, ROW_HEIGHT * (row + 1) - DURATION_H);
    durationLabel_->show();
    durationLabel_->raise();
}

void TimeBar::receive_block_time(int row, int id) {
    if (row < 0 || row >= MAX_ROWS) return;
    int x1 = 0, x2 = 0;
    {
        const LightProject::RowRead r = project_.readRow(row);
        if (id < 1 || id > r->block_id) return;
        x1 = r->b_x1[id];
        x2 = r->b_x2[id];
    }
    if (x1 == 0) return;
    showDuration(x1, x2 - x1, row);
}

// While a block is resized: its Motion marker narrows with it and the duration label shows
// the new length.
void TimeBar::change_motion_size(int width) {
    const ColorBlock b = block(gestureRow_, gestureId_);
    if (!b.valid()) return;
    showDuration(b.x, width, b.row);
}

void TimeBar::receive_time_drag(QPoint p) {
    if (editor_.lineGrabbed()) editor_.scrubTo(p.x());
}

void TimeBar::receive_time_release() {
    editor_.releaseLine();
}

// ---- painting and the mouse ----------------------------------------------------------------------

void TimeBar::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect area = event->rect();
    p.fillRect(area, TRACK);
    const int length = width();
    for (int i = std::max(1, area.top() / ROW_HEIGHT); i <= MAX_ROWS && ROW_HEIGHT * i <= area.bottom(); ++i)
        p.fillRect(0, ROW_HEIGHT * i, length, 2, SEPARATOR);
    const int rows = std::clamp(project_.deviceCount.load(), 0, MAX_ROWS);
    const int firstRow = std::max(0, area.top() / ROW_HEIGHT);
    const int lastRow = std::min(rows - 1, area.bottom() / ROW_HEIGHT);
    for (int row = firstRow; row <= lastRow; ++row)
        paintRow(p, row, area.left(), area.right());
}

void TimeBar::paintRow(QPainter& p, int row, int left, int right) {
    const int type = editor_.rowInfo(row).deviceType;
    int stops = 0;
    double spacing = 0;
    const bool picture = ColorBlock::gradientFor(type, &stops, &spacing);
    int box = 0, port = 0;
    const bool colours = editor_.colourHome(row, &box, &port);
    const int width = right - left + 1;
    if (strip_.width() < width || strip_.height() != ColorBlock::HEIGHT)
        strip_ = QImage(std::max(width, strip_.width()), ColorBlock::HEIGHT, QImage::Format_RGB32);
    bool drawn = false;
    int marks[64][2]; // Motion markers to draw over the blocks: x and width
    int markCount = 0;
    {
        const LightProject::RowRead r = project_.readRow(row);
        const int top = r->b_x1[r->block_id] != 0 ? r->block_id : r->block_id - 1;
        // The first block that ends after the left edge (blocks lie in id order).
        int id = 1;
        {
            const int* first = r->b_x2 + 1;
            id = 1 + int(std::upper_bound(first, first + top, left) - first);
            if (id > 1) --id; // a block drawn one pixel past its end (its outline) still counts
        }
        std::optional<LightProject::BoxRead> box_;
        if (colours && picture) box_.emplace(project_.readBox(box));
        for (; id <= top && r->b_x1[id] <= right; ++id) {
            if (r->b_x1[id] == 0) break;
            ColorBlock b;
            b.row = row;
            b.blockId = id;
            b.x = r->b_x1[id];
            b.width = r->b_x2[id] - r->b_x1[id];
            if (resizing_ && row == gestureRow_ && id == gestureId_) b.width = resizeWidth_;
            b.deviceType = type;
            b.editing = editor_.isSelected(row, id);
            if (r->block_motion[id]) {
                // While the block is resized its marker narrows below 8 pixels.
                const bool resized = resizing_ && row == gestureRow_ && id == gestureId_;
                const int markWidth = resized ? (b.width < 8 ? ColorBlock::NARROW_MARK_WIDTH : ColorBlock::MARK_WIDTH)
                                              : ColorBlock::markWidth(b.width);
                if (markCount < 64) {
                    marks[markCount][0] = b.x;
                    marks[markCount][1] = markWidth;
                    ++markCount;
                } else {
                    p.fillRect(b.x, ROW_HEIGHT * row, markWidth, ROW_HEIGHT, MOTION_MARK);
                }
            }
            if (!picture) continue;
            if (!drawn) {
                // The band under the blocks: the track and, on its last line, the separator.
                strip_.fill(TRACK);
                drawn = true;
            }
            if (b.hasFill()) {
                std::fill(colours_.begin(), colours_.begin() + stops, 0u);
                if (box_) box_->copyBlock(port, id, colours_.data(), stops);
            }
            b.paint(strip_, left, colours_.data());
        }
    }
    // The band's first line is left out: the separator above the row lies there.
    if (drawn) p.drawImage(QPoint(left, ROW_HEIGHT * row + 2), strip_, QRect(0, 1, width, ColorBlock::HEIGHT - 1));
    for (int i = 0; i < markCount; ++i)
        p.fillRect(marks[i][0], ROW_HEIGHT * row, marks[i][1], ROW_HEIGHT, MOTION_MARK);
}

void TimeBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Ctrl let go since Ctrl mode began (a Ctrl shortcut): this is a plain press.
    if (!(event->modifiers() & Qt::ControlModifier)) editor_.leaveCtrlMode();
    const ColorBlock b = blockAt(event->pos());
    if (!b.valid()) {
        editor_.pressTrack(event->pos(), event->modifiers() & Qt::ControlModifier);
        update();
        return;
    }
    gestureRow_ = b.row;
    gestureId_ = b.blockId;
    gestureX_ = b.x;
    if (b.onResizeGrip(event->pos().x())) {
        resizing_ = true;
        resizeWidth_ = b.width;
        return;
    }
    pressOffset_ = event->pos().x() - b.x;
    dragArmed_ = true;
    moved_ = false;
    editor_.edit_block(b.blockId, b.row); // a click selects the block (or toggles it with Ctrl)
    emit block_true(b.blockId, b.row);
}

void TimeBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->pos();
    if (!(event->buttons() & Qt::LeftButton)) {
        setCursor(blockAt(pos).onResizeGrip(pos.x()) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    if (resizing_) {
        const ColorBlock before = block(gestureRow_, gestureId_);
        resizeWidth_ = std::max(1, pos.x() - gestureX_);
        update(QRect(gestureX_, ROW_HEIGHT * gestureRow_, std::max(before.width, resizeWidth_) + 2, ROW_HEIGHT));
        change_motion_size(resizeWidth_);
    } else if (dragArmed_ && editor_.isSelected(gestureRow_, gestureId_)) {
        // The block's start as it would land, on the two-frame grid.
        const int x = snapToGrid(pos.x() - pressOffset_, project_.zoom.load());
        if (!moved_ && x == gestureX_) return;
        moved_ = true;
        dragX_ = x;
        move_function(QPoint(dragX_, ROW_HEIGHT * gestureRow_ + 1), gestureRow_, 1);
    } else if (editor_.lineGrabbed()) {
        editor_.scrubTo(pos.x());
    }
}

void TimeBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    editor_.releaseLine();
    const int row = gestureRow_, id = gestureId_;
    if (resizing_) {
        resizing_ = false;
        // The undo step is the block's own row, whichever row is current.
        if (editor_.resizeBlock(row, id, resizeWidth_) == 0) updateRow(row);
        receive_block_time(row, id);
    } else if (moved_) {
        moved_ = false;
        move_function(QPoint(dragX_, ROW_HEIGHT * row + 1), row, 0);
    } else if (dragArmed_) {
        receive_block_time(row, id);
    }
    dragArmed_ = false;
    gestureRow_ = -1;
    gestureId_ = 0;
}

// ---- colour transforms ----------------------------------------------------------------------------

ColourTransforms& TimeBar::transforms() {
    if (!transforms_) {
        transforms_ = new ColourTransforms(editor_, this);
        connect(transforms_, &ColourTransforms::send_rgb, this, &TimeBar::send_rgb);
        connect(transforms_, &ColourTransforms::rowRecoloured, this, [this](int row) { updateRow(row); });
    }
    return *transforms_;
}

void TimeBar::setbrawnmem(int value) {
    playback_->setbrawnmem(value);
}

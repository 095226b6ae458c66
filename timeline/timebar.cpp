#include "timeline/timebar.h"

#include "timeline/cmd_compute.h"
#include "timeline/colorblock.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using namespace lw;

namespace {
constexpr int STRIP_HEIGHT = ROW_HEIGHT * MAX_ROWS;
constexpr int MARK_WIDTH = 5, NARROW_MARK_WIDTH = 2;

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
    cover_ = makeLabel(this, "background-color:transparent", 1200, 550);
    cover_->lower();
    guideLine_ = makeLabel(this, "background-color:rgba(255,255,255,125)", 1, 10000);
    guideLine_->hide();
    dropLabel_ = makeLabel(this, "background-color:rgba(255,255,255,75)", 0, ColorBlock::HEIGHT);
    dropLabel_->hide();
    durationLabel_ = makeLabel(this, "background-color:rgba(80,80,80,127);color:white", 25, 10);
    durationLabel_->setText(QStringLiteral("1.0s"));
    durationLabel_->setFont(QFont(QStringLiteral("Arial"), 6));
    durationLabel_->hide();
    redLine_ = makeLabel(this, "background-color:red", 1, 10000);
    redLine_->move(editor_.lineX(), 0);
    fitToStrip();

    playback_ = new cmd_compute(project_);
    playback_->moveToThread(&playbackThread_);
    playbackThread_.setObjectName(QStringLiteral("playback"));
    playbackThread_.start(QThread::InheritPriority);
    editor_.setPlayback(playback_);

    connect(this, &TimeBar::send_frame, playback_, &cmd_compute::receive_frame);
    connect(this, &TimeBar::send_move_frame, playback_, &cmd_compute::receive_frame);
    connect(playback_, &cmd_compute::send_rgb, this, &TimeBar::send_rgb);
    connect(this, &TimeBar::send_save_undo_list, &editor_, &TimelineEditor::set_undo_list);

    connect(&editor_, &TimelineEditor::send_id, this, &TimeBar::send_id);
    connect(&editor_, &TimelineEditor::send_rgb, this, &TimeBar::send_rgb);
    connect(&editor_, &TimelineEditor::chnage_bar, this, &TimeBar::chnage_bar);
    connect(&editor_, &TimelineEditor::send_fannum, this, &TimeBar::send_fannum);
    connect(&editor_, &TimelineEditor::send_frame, this, &TimeBar::send_frame);
    connect(&editor_, &TimelineEditor::send_move_frame, this, &TimeBar::send_move_frame);
    connect(&editor_, &TimelineEditor::send_white_line_pos, this, &TimeBar::send_white_line_pos);
    connect(&editor_, &TimelineEditor::rowChanged, this, &TimeBar::syncRow);
    connect(&editor_, &TimelineEditor::marksChanged, this, &TimeBar::syncMarks);
    connect(&editor_, &TimelineEditor::ledShown, this, &TimeBar::showLed);
    connect(&editor_, &TimelineEditor::lineMoved, this, &TimeBar::moveRedLine);
    connect(&editor_, &TimelineEditor::guideMoved, this, &TimeBar::moveGuide);
}

TimeBar::~TimeBar() {
    editor_.clock().stop();
    playbackThread_.quit();
    playbackThread_.wait();
    delete playback_; // its thread has ended; it stops the senders' threads
}

ColorBlock* TimeBar::block(int row, int id) const {
    if (row < 0 || row >= MAX_ROWS || id < 1 || id >= int(blocks_[row].size())) return nullptr;
    return blocks_[row][size_t(id)];
}

QLabel* TimeBar::motionMark(int row, int id) const {
    if (row < 0 || row >= MAX_ROWS || id < 1 || id >= int(motionMarks_[row].size())) return nullptr;
    return motionMarks_[row][size_t(id)];
}

void TimeBar::fitToStrip() {
    resize(stripEnd(project_.zoom.load()) + 20, STRIP_HEIGHT + 2);
}

// ---- mirroring the model -------------------------------------------------------------------------

ColorBlock* TimeBar::makeBlock(int row, int id) {
    ColorBlock* b = new ColorBlock(row, id, editor_.rowInfo(row).deviceType, project_.zoom.load(), this);
    connect(b, &ColorBlock::block_true, this, &TimeBar::edit_block);
    connect(b, &ColorBlock::block_true, this, &TimeBar::block_true);
    connect(b, &ColorBlock::send_framseletctionpos, this, &TimeBar::move_function);
    connect(b, &ColorBlock::send_block_width, this, &TimeBar::change_motion_size);
    connect(b, &ColorBlock::send_change_width, this, &TimeBar::save_undo);
    connect(b, &ColorBlock::send_resize_finished, this, &TimeBar::resize_block);
    connect(b, &ColorBlock::send_block_time, this, &TimeBar::receive_block_time);
    return b;
}

void TimeBar::syncRow(int row) {
    if (row < 0 || row >= MAX_ROWS) return;
    std::vector<int> x1, x2;
    std::vector<uint8_t> motion;
    {
        const LightProject::RowRead r = project_.readRow(row);
        const int n = r->block_id;
        const int top = r->b_x1[n] != 0 ? n : n - 1;
        x1.assign(r->b_x1, r->b_x1 + top + 1);
        x2.assign(r->b_x2, r->b_x2 + top + 1);
        motion.assign(r->block_motion, r->block_motion + top + 1);
    }
    const int top = int(x1.size()) - 1;
    std::vector<ColorBlock*>& blocks = blocks_[row];
    std::vector<QLabel*>& marks = motionMarks_[row];
    for (int id = top + 1; id < int(blocks.size()); ++id) {
        if (ColorBlock* b = blocks[size_t(id)]) {
            b->hide();
            b->deleteLater(); // it may be the widget whose gesture led here
        }
        if (QLabel* m = marks[size_t(id)]) m->deleteLater();
    }
    blocks.resize(size_t(top + 1), nullptr);
    marks.resize(size_t(top + 1), nullptr);

    int box = 0, port = 0;
    const bool colours = editor_.colourHome(row, &box, &port);
    uint32_t rgb[MAX_LEDS];
    const int zoom = project_.zoom.load();
    const int type = editor_.rowInfo(row).deviceType;
    for (int id = 1; id <= top; ++id) {
        ColorBlock*& b = blocks[size_t(id)];
        if (!b) b = makeBlock(row, id);
        b->setRow(row);
        b->setBlockId(id);
        b->setDeviceType(type);
        b->setZoom(zoom);
        b->move(x1[size_t(id)], ROW_HEIGHT * row + 1);
        b->setBlockWidth(x2[size_t(id)] - x1[size_t(id)]);
        const bool selected = editor_.isSelected(row, id);
        b->setSelected(selected);
        b->setEditing(selected);
        if (colours) {
            project_.readBox(box).copyBlock(port, id, rgb, MAX_LEDS);
            b->setColours(rgb, MAX_LEDS);
        }
        b->show();
        QLabel*& m = marks[size_t(id)];
        if (motion[size_t(id)]) {
            if (!m) m = makeLabel(this, "background-color:rgba(255,255,255,125)", MARK_WIDTH, ROW_HEIGHT);
            const int width = x2[size_t(id)] - x1[size_t(id)] <= 5 ? NARROW_MARK_WIDTH : MARK_WIDTH;
            m->setGeometry(x1[size_t(id)], ROW_HEIGHT * row, width, ROW_HEIGHT);
            m->show();
            m->raise();
        } else if (m) {
            m->deleteLater();
            m = nullptr;
        }
    }
    redLine_->raise();
}

void TimeBar::syncMarks(int row) {
    if (row < 0 || row >= MAX_ROWS) return;
    for (int id = 1; id < int(blocks_[row].size()); ++id) {
        ColorBlock* b = blocks_[row][size_t(id)];
        if (!b) continue;
        const bool selected = editor_.isSelected(row, id);
        b->setSelected(selected);
        b->setEditing(selected);
        if (selected) {
            b->raise();
            if (QLabel* m = motionMark(row, id)) m->raise();
        }
    }
    redLine_->raise();
}

void TimeBar::showLed(int row, int id, int led, int red, int green, int blue) {
    if (ColorBlock* b = block(row, id)) b->setLedColour(led, red, green, blue);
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

void TimeBar::move_function(QPoint p, int row, int pressed) {
    const ColorBlock* dragged = qobject_cast<const ColorBlock*>(sender());
    if (!dragged || row != editor_.currentRow()) return;
    const int delta = p.x() - dragged->x();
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
    editor_.setBlockDrag(false);
    dropLabel_->hide();
    guideLine_->hide();
    if (delta == 0) {
        if (!editor_.ctrlMode()) editor_.edit_block(dragged->blockId(), row);
    } else if (fits) {
        emit frameselectionmove(left);
        editor_.moveSelected(left);
    }
}

void TimeBar::receive_block_time(int row, int id) {
    int x1 = 0, x2 = 0;
    {
        const LightProject::RowRead r = project_.readRow(row);
        if (id < 1 || id > r->block_id) return;
        x1 = r->b_x1[id];
        x2 = r->b_x2[id];
    }
    if (x1 == 0) return;
    durationLabel_->setText(durationText(x2 - x1, project_.zoom.load()));
    durationLabel_->move(x2 - x1 < 26 ? x1 : x2 - 25, ROW_HEIGHT * row + 1 + 22);
    durationLabel_->show();
    durationLabel_->raise();
}

void TimeBar::change_motion_size(int width) {
    const ColorBlock* b = qobject_cast<const ColorBlock*>(sender());
    if (!b) return;
    if (QLabel* m = motionMark(b->row(), b->blockId()))
        m->resize(width < 8 ? NARROW_MARK_WIDTH : MARK_WIDTH, ROW_HEIGHT);
    durationLabel_->setText(durationText(width, project_.zoom.load()));
    durationLabel_->move(width < 26 ? b->x() : b->x() + width - 25, b->y() + 22);
    durationLabel_->show();
    durationLabel_->raise();
}

void TimeBar::resize_block(int id, int width) {
    const ColorBlock* b = qobject_cast<const ColorBlock*>(sender());
    if (!b) return;
    // The undo step came with send_change_width just before.
    if (editor_.resizeBlock(b->row(), id, width, false) == 0) syncRow(b->row());
}

// ---- painting and the mouse ----------------------------------------------------------------------

void TimeBar::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), QColor(40, 40, 40));
    const int length = width();
    for (int i = 1; i <= MAX_ROWS; ++i)
        p.fillRect(0, ROW_HEIGHT * i, length, 2, QColor(100, 100, 100));
}

void TimeBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    editor_.pressTrack(event->pos(), event->modifiers() & Qt::ControlModifier);
    update();
}

void TimeBar::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && editor_.lineGrabbed()) editor_.scrubTo(event->pos().x());
}

void TimeBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) editor_.releaseLine();
}

void TimeBar::setbrawnmem(int value) {
    playback_->setbrawnmem(value);
}

/*
 * Builds, places and edits the canvas's per-row EditFan containers and the dimming overlay.
 * build() drops the old containers, writes the row records, creates and wires one container per
 * row, then places them before fitting the area and selecting row 0. Selection (selected_,
 * previous_), edit mode and the open view (openRows_, remembered_, savedScroll_) are shared state:
 * set_device_view enlarges a row and its case partner after recording their positions and the
 * scroll values, and receive_close_view puts all of them back. The timeline's slots reach one
 * container by row or every container at once.
 */
#include "layout/devicecanvas.h"

#include "core/appglobals.h"
#include "core/devicecatalog.h"
#include "layout/editfan.h"
#include "core/lightproject.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace lw {

// ---- the overlay ---------------------------------------------------------------------

device_widget::device_widget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("device_widget"));
    // The overlay starts at 2000 by 1000; fitArea later keeps it at least that size while growing
    // it with the area.
    resize(2000, 1000);
    hide();
}

void device_widget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::NoPen);
    // An alpha of 100 out of 255 darkens the containers behind without hiding them.
    p.setBrush(QColor(30, 30, 30, 100));
    p.drawRect(rect());
}

void device_widget::mousePressEvent(QMouseEvent* event) {
    // Accepted so the press goes no further; the row given by set_row is the one reported.
    event->accept();
    emit send_close_view(row_);
}

// ---- the canvas ----------------------------------------------------------------------

DeviceCanvas::DeviceCanvas(QWidget* area, QObject* parent) : QObject(parent), area_(area) {
    Q_ASSERT(area);
    // The area's first size is the floor fitArea never shrinks below.
    minAreaSize_ = area->size();
    overlay_ = new device_widget(area);
    connect(overlay_, &device_widget::send_close_view, this, &DeviceCanvas::receive_close_view);
}

EditFan* DeviceCanvas::container(int row) const {
    // data() of a QPointer is null once its container is destroyed, so a deleted container and a
    // row out of range both give nullptr.
    return row >= 0 && row < containers_.size() ? containers_[row].data() : nullptr;
}

QScrollArea* DeviceCanvas::scrollArea() const {
    // The scroll area's widget stands on its viewport.
    QWidget* viewport = area_ ? area_->parentWidget() : nullptr;
    // qobject_cast gives null when the viewport's parent is not a QScrollArea.
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

QString DeviceCanvas::fanIniPath() const {
    return fanIniPath_.isEmpty() ? appPaths().fanIniPath : fanIniPath_;
}

QPoint DeviceCanvas::canvasPosition(int row) const {
    // While a row is open, remembered_ holds its place on the canvas rather than its enlarged edit
    // position.
    const auto it = remembered_.constFind(row);
    if (it != remembered_.constEnd()) return it.value();
    const EditFan* c = container(row);
    return c ? c->pos() : QPoint();
}

void DeviceCanvas::build(const QVector<RowPlan>& plan) {
    if (!area_) return;
    // The open view is dropped without moving containers back, since they are deleted just below.
    closeQuietly();
    for (const QPointer<EditFan>& c : containers_) {
        if (!c) continue;
        // Hidden at once so they vanish before the deferred deletion runs.
        c->hide();
        c->deleteLater(); // the build may have been asked for by one of them
    }
    containers_.clear();
    // Old row indices mean nothing for the new containers, so the selection and the lit device are
    // forgotten.
    selected_ = previous_ = -1;
    litBox_ = litPort_ = -1;
    // Rows beyond MAX_ROWS are dropped; a plan of MAX_ROWS + 3 rows builds the first MAX_ROWS.
    rows_ = plan.mid(0, MAX_ROWS);
    if (plan.size() > MAX_ROWS)
        qWarning() << "canvas:" << plan.size() << "rows asked for; the first" << MAX_ROWS << "built";
    const int n = rows_.size();

    LightProject& project = LightProject::instance();
    // The device records are written from the truncated rows, so they match the containers built.
    writeRowRecords(project, rows_);

    containers_.reserve(n);
    for (int i = 0; i < n; ++i) {
        const RowPlan& r = rows_[i];
        EditFan* f = new EditFan(area_);
        f->setfanNum(r.code, i);
        // Memory and network rows get their LED counts (network also its grid) before create_map
        // builds the map.
        if (r.code == DEVICE_MEMORY) f->set_brawnmem_leds(r.leds);
        if (r.code == DEVICE_NETWORK) f->set_network_leds(r.leds, r.grid);
        f->create_map(r.code, r.box, r.port, r.family, i);
        connect(f, &EditFan::sendnewblock, this, &DeviceCanvas::sendnewblock);
        connect(f, &EditFan::send_comput_rgb, this, &DeviceCanvas::send_comput_rgb);
        connect(f, &EditFan::send_fan_Num, this, &DeviceCanvas::send_fan_Num);
        // send_fan_Num is both relayed outward and used here to select the row.
        connect(f, &EditFan::send_fan_Num, this, &DeviceCanvas::receive_edit_fan);
        connect(f, &EditFan::send_m_point, this, &DeviceCanvas::send_m_point);
        connect(f, &EditFan::send_close_view, this, &DeviceCanvas::receive_close_view);
        connect(f, &EditFan::change_fan_mode, this, &DeviceCanvas::change_fan_size);
        connect(f, &EditFan::send_select_cmd, this, &DeviceCanvas::select_on_box);
        connect(f, &EditFan::send_plain_press, this, &DeviceCanvas::send_plain_press);
        connect(f, &EditFan::send_fannum_pos, this, &DeviceCanvas::ini_fan_pos);
        connect(f, &EditFan::send_device_move, this, &DeviceCanvas::move_device);
        // Every container starts at the base size.
        f->change_small(r.code, baseFanSize_);
        // A brush colour applies only after set_RGB has been called once; before that brush_ is
        // invalid.
        if (brush_.isValid()) f->set_RGB(brush_.red(), brush_.green(), brush_.blue());
        containers_.append(f);
    }

    // Default placement first, then positions stored in the file override it, and stacking case
    // pairs runs last so a pair stays together whatever was stored.
    QVector<QPoint> pos = defaultPlacement(rows_, fanSize_, baseFanSize_);
    applyStoredPositions(rows_, readStoredPositions(fanIniPath(), n), pos);
    stackCasePairs(rows_, pos);
    for (int i = 0; i < n; ++i) {
        containers_[i]->move(pos[i]);
        containers_[i]->show();
    }
    fitArea();
    // closeQuietly cleared edit mode, so this selects row 0 without opening it.
    if (n > 0) receive_edit_fan(0);
    emit built();
}

void DeviceCanvas::fitArea() {
    if (!area_) return;
    QRect used;
    for (const QPointer<EditFan>& c : containers_)
        if (c) used |= c->geometry();
    // An 11-pixel margin past the farthest container: one whose right edge is at x 989 gives a
    // width of 1000. With no containers used stays null and the first size wins.
    const QSize size = minAreaSize_.expandedTo(QSize(used.right() + 11, used.bottom() + 11));
    if (area_->size() != size) area_->resize(size);
    for (const QPointer<EditFan>& c : containers_)
        if (c) c->set_canvas_size(size);
    if (overlay_) overlay_->resize(size.expandedTo(QSize(2000, 1000)));
}

// ---- selection and edit mode ---------------------------------------------------------

void DeviceCanvas::receive_edit_fan(int row) {
    // Rows without a container are ignored.
    if (!container(row)) return;
    // Another row chosen (on the timeline, say) while a container is open closes it.
    if (!openRows_.isEmpty() && !openRows_.contains(row)) receive_close_view(openRows_.first());
    if (row != selected_) {
        if (EditFan* old = container(selected_)) old->set_selected(false);
        previous_ = selected_;
        selected_ = row;
        container(row)->set_selected(true);
        emit rowSelected(row);
    }
    // Opens only in edit mode and only when no view is open, so choosing the already open row does
    // not reopen it.
    if (editMode_ && openRows_.isEmpty()) set_device_view(row);
}

void DeviceCanvas::change_fan_size(int row, int mode) {
    EditFan* c = container(row);
    if (!c) return;
    if (mode == 1) {
        // A different open row is closed before this one takes edit mode.
        if (!openRows_.isEmpty() && !openRows_.contains(row)) receive_close_view(openRows_.first());
        editMode_ = true;
        c->set_locked(true);
        c->set_highlighted(true);
        // container() gives nullptr when there is no partner row, so only a real partner is
        // locked.
        if (EditFan* partner = container(casePartner(rows_, row))) {
            partner->set_locked(true);
            partner->set_highlighted(true);
        }
        // With editMode_ now true, selecting the row also opens it.
        receive_edit_fan(row);
    } else if (mode == 0) {
        // Mode 0 ends edit mode but leaves an open view open; other modes do nothing.
        editMode_ = false;
        c->set_locked(false);
    }
}

void DeviceCanvas::set_device_view(int row) {
    EditFan* c = container(row);
    if (!c || !area_) return;
    // An already open row is only brought back to the front.
    if (openRows_.contains(row)) {
        for (int r : openRows_)
            container(r)->raise();
        return;
    }
    // One view is open at a time.
    if (!openRows_.isEmpty()) receive_close_view(openRows_.first());
    QVector<int> open{row};
    const int partner = casePartner(rows_, row);
    if (container(partner)) open.append(partner);

    overlay_->set_row(row);
    overlay_->show();
    overlay_->raise();
    if (QScrollArea* s = scrollArea()) {
        // Scroll values are saved before the area grows and is scrolled to its corner, so closing
        // can restore them.
        savedScroll_[0] = s->horizontalScrollBar()->value();
        savedScroll_[1] = s->verticalScrollBar()->value();
        s->verticalScrollBar()->setEnabled(false);
    }
    for (int r : open) {
        EditFan* f = container(r);
        // Only the first recorded position is kept, so it stays the place from before opening.
        if (!remembered_.contains(r)) remembered_.insert(r, f->pos());
        f->set_locked(true);
        f->change_size(rows_[r].code);
        f->move(editPosition(rows_[r].code));
        f->raise();
    }
    openRows_ = open;
    // The area grows to hold the enlarged containers.
    fitArea();
    if (QScrollArea* s = scrollArea()) {
        s->horizontalScrollBar()->setValue(0);
        s->verticalScrollBar()->setValue(0);
    }
    emit ledEditModeChanged(true);
}

void DeviceCanvas::receive_close_view(int row) {
    // Every open row is shrunk back and returned to its remembered position, or left where it is
    // if none was recorded, whichever row is passed.
    for (int r : openRows_) {
        EditFan* f = container(r);
        if (!f) continue;
        f->change_small(rows_[r].code, baseFanSize_);
        f->move(remembered_.value(r, f->pos()));
        f->set_locked(false);
        f->set_highlighted(false);
    }
    const bool wasOpen = !openRows_.isEmpty();
    openRows_.clear();
    remembered_.clear();
    if (overlay_) overlay_->hide();
    editMode_ = false;
    // The passed row is unlocked even when it was not open, undoing change_fan_size's locking.
    if (EditFan* c = container(row)) {
        c->set_locked(false);
        c->set_highlighted(false);
    }
    // Without an open view nothing was resized or scrolled, so nothing is restored and no signal
    // goes out.
    if (!wasOpen) return;
    fitArea();
    if (QScrollArea* s = scrollArea()) {
        s->verticalScrollBar()->setEnabled(true);
        s->horizontalScrollBar()->setValue(savedScroll_[0]);
        s->verticalScrollBar()->setValue(savedScroll_[1]);
    }
    emit ledEditModeChanged(false);
}

// Before a rebuild: the edit view goes away without moving the old containers back.
void DeviceCanvas::closeQuietly() {
    const bool wasOpen = !openRows_.isEmpty();
    openRows_.clear();
    remembered_.clear();
    editMode_ = false;
    if (overlay_) overlay_->hide();
    // Scrolling is enabled again but the saved scroll values are not restored.
    if (QScrollArea* s = scrollArea()) s->verticalScrollBar()->setEnabled(true);
    if (wasOpen) emit ledEditModeChanged(false);
}

// ---- moving and positions ------------------------------------------------------------

void DeviceCanvas::move_device(int row) {
    EditFan* c = container(row);
    EditFan* partner = container(casePartner(rows_, row));
    if (!c || !partner) return;
    // A moved top strip puts its partner 100 pixels below, any other strip puts it 100 above: a
    // top at (40, 200) sends the bottom to (40, 300).
    const int dy = rows_[row].code == DEVICE_VAULTCASE_TOP ? 100 : -100;
    partner->move(c->pos() + QPoint(0, dy));
}

void DeviceCanvas::ini_fan_pos() {
    // Rows past either the device count or the container count are not written.
    const int n = qMin(LightProject::instance().deviceCount.load(), containers_.size());
    QVector<RowPlan> identity(n);
    QVector<QPoint> positions(n);
    {
        const LightProject::DevicesRead d = LightProject::instance().readDevices();
        for (int i = 0; i < n; ++i) {
            identity[i].box = d[i].Box;
            identity[i].port = d[i].Device;
        }
    }
    for (int i = 0; i < n; ++i)
        positions[i] = canvasPosition(i);
    writeStoredPositions(fanIniPath(), identity, positions);
}

// ---- towards the maps ----------------------------------------------------------------

void DeviceCanvas::receive_allclicked(int value) {
    // Nothing happens while no row is selected.
    if (EditFan* c = container(selected_)) c->receive_allclicked(value);
}

void DeviceCanvas::select_on_box(int box, int port, int mode) {
    if (mode == 1) {
        // A different device lit before is darkened first; lighting the same device again does not
        // darken it.
        if (litBox_ >= 0 && (litBox_ != box || litPort_ != port)) emit send_select_cmd(litBox_, litPort_, 0);
        litBox_ = box;
        litPort_ = port;
    } else if (box == litBox_ && port == litPort_) {
        litBox_ = litPort_ = -1;
    }
    emit send_select_cmd(box, port, mode);
}

void DeviceCanvas::set_RGB(int r, int g, int b) {
    // Stored clamped to 0..255 for containers of later builds.
    brush_ = QColor(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
    for (const QPointer<EditFan>& c : containers_)
        if (c) c->set_RGB(r, g, b);
}

void DeviceCanvas::send_rgb(int red, int green, int blue, int led, int row) {
    if (EditFan* c = container(row)) c->send_rgb(red, green, blue, led, row);
}

QRect DeviceCanvas::visibleArea() const {
    if (!area_) return QRect();
    const QScrollArea* s = scrollArea();
    // The area stands on the viewport at minus the scrolled distance.
    return s ? QRect(-area_->pos(), s->viewport()->size()) : area_->rect();
}

void DeviceCanvas::showPreview(int row, const uint32_t* rgb, int count) {
    // The container is told whether it lies in the visible part, which decides whether it repaints
    // now.
    if (EditFan* c = container(row)) c->showPreview(rgb, count, c->geometry().intersects(visibleArea()));
}

void DeviceCanvas::send_id(int blockId, int row) {
    // The container's own signal is emitted on its behalf, so whatever is connected to it receives
    // the block id.
    if (EditFan* c = container(row)) emit c->send_id(blockId, row);
}

void DeviceCanvas::save_rgb_map() {
    // Sent to every container, not only the selected one.
    for (const QPointer<EditFan>& c : containers_)
        if (c) emit c->save_rgb_map();
}

void DeviceCanvas::save_edit_map(int value, int row) {
    for (const QPointer<EditFan>& c : containers_)
        if (c) emit c->save_edit_map(value, row);
}

} // namespace lw

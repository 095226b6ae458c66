/*
 * Keeps one QLabel per device row in labels_, sized to MAX_ROWS and null where a row has no label,
 * and paints the dark background with a grey line under each row. init_device builds a row's label
 * from the given name or from deviceRowName, using the DX pair set before it, and clear_device
 * deletes them all. A left press maps its height to a row with deviceRowAt, emits send_fannum,
 * then select_device swaps the two style sheets between the new and previous rows and emits
 * chnage_bar.
 */
#include "layout/time_device_name.h"

#include "core/appglobals.h"
#include "layout/devicerows.h"
#include "core/lightproject.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

namespace lw {

const char* const time_device_name::normalStyle =
    "QLabel#devicename{background-color:rgba(40,40,40,255); color:white}";
const char* const time_device_name::selectedStyle =
    "QLabel#devicename{background-color:rgba(127,0,0,255); color:white}";

time_device_name::time_device_name(QWidget* parent) : QWidget(parent), labels_(MAX_ROWS, nullptr) {
    spare_ = new QLabel(this);
    spare_->setStyleSheet(QStringLiteral("background-color:rgba(30, 144, 255, 0)"));
    spare_->hide();
}

void time_device_name::set_dx_pair(int dxWaterBlocks, int dxFans) {
    dxWaterBlocks_ = dxWaterBlocks;
    dxFans_ = dxFans;
}

QLabel* time_device_name::label(int row) const {
    // Out-of-range rows, including -1 from a deselect, give nullptr, so callers can skip restyling
    // without checking bounds.
    return row >= 0 && row < labels_.size() ? labels_.at(row) : nullptr;
}

void time_device_name::init_device(int deviceType, int row, const QString& own) {
    if (row < 0 || row >= MAX_ROWS) {
        qWarning() << "time_device_name::init_device: row" << row << "is not a device row";
        return;
    }
    const QString name = own.isEmpty() ? deviceRowName(deviceType, dxWaterBlocks_, dxFans_) : own;
    qDebug() << "time_device_name::init_device" << deviceType << row << name;
    // An empty name returns before the delete, so a row's existing label stays as it was.
    if (name.isEmpty()) return;
    // Deleting a null entry does nothing; an existing label is replaced rather than stacked under
    // the new one.
    delete labels_[row];
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(deviceRowFontPoints(dpiScale));
    auto* l = new QLabel(name, this);
    l->setObjectName(QStringLiteral("devicename"));
    l->setGeometry(deviceRowLabelRect(row));
    l->setStyleSheet(QString::fromLatin1(normalStyle));
    l->setFont(font);
    l->setAlignment(Qt::AlignCenter);
    if (!own.isEmpty()) l->setToolTip(own);
    l->show();
    labels_[row] = l;
}

void time_device_name::clear_device() {
    for (QLabel*& l : labels_) {
        delete l;
        l = nullptr;
    }
}

void time_device_name::select_device(int row) {
    // previous_ takes the old value first so the old row can be set back to normalStyle; selecting
    // the same row twice leaves it red.
    previous_ = selected_;
    selected_ = row;
    if (LightProject::instance().deviceCount > 0) {
        if (QLabel* l = label(selected_)) l->setStyleSheet(QString::fromLatin1(selectedStyle));
        if (previous_ != selected_)
            if (QLabel* l = label(previous_)) l->setStyleSheet(QString::fromLatin1(normalStyle));
    }
    // The signal and the repaint happen even when there are no devices and no label was restyled.
    emit chnage_bar(selected_);
    update();
}

void time_device_name::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressPos_ = event->pos();
    const int row = deviceRowAt(pressPos_.y(), LightProject::instance().deviceCount);
    if (row < 0) return;
    // send_fannum goes out before select_device, so its receivers still read the old
    // selectedRow().
    emit send_fannum(row);
    select_device(row);
}

void time_device_name::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor back(40, 40, 40);
    p.setPen(QPen(back, 10));
    p.setBrush(back);
    p.drawRect(0, 0, 1590, 890);
    p.setPen(Qt::NoPen);
    p.drawRect(0, 0, 200, 2000);
    p.setPen(QPen(QColor(100, 100, 100), 2));
    for (int i = 1; i <= MAX_ROWS; ++i)
        p.drawLine(0, ROW_HEIGHT * i, 2000, ROW_HEIGHT * i);
}

} // namespace lw

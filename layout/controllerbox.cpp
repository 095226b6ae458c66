/*
 * Paints one controller tile and reports a click on it. The tile is a rounded rectangle, dark red
 * while selected and grey otherwise, with part of the logo and the controller number drawn on it.
 * setBoxtype only rebuilds the tooltip from the family table. setSelected repaints only when the
 * state actually changes. A left-button release is turned into box_true with the shown index, so
 * the page can map the click back to its list.
 */
#include "layout/controllerbox.h"

#include "core/appglobals.h"
#include "core/devicecatalog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ControllerBox::ControllerBox(int shownIndex, int slot, QWidget* parent)
    : QWidget(parent), shownIndex_(shownIndex), slot_(slot) {
    setObjectName(QString::number(slot));
    resize(70, 60);
    setCursor(Qt::PointingHandCursor);
    logo_.load(lw::imagePath(QStringLiteral("Images/logo.png")));
    // Gives the tile its tooltip from the start; when familyInfo returns null the family word is
    // left out.
    setBoxtype(0);
}

void ControllerBox::setBoxtype(int boxtype) {
    boxtype_ = boxtype;
    const lw::FamilyInfo* f = lw::familyInfo(boxtype);
    setToolTip(tr("Controller %1 (%2)").arg(slot_).arg(f ? QString::fromLatin1(f->debugWord) : QString()));
}

void ControllerBox::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void ControllerBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(selected_ ? QColor(110, 0, 0) : QColor(100, 100, 100));
    p.drawRoundedRect(QRectF(0, 0, 70, 60), 25, 25);
    if (!logo_.isNull()) {
        // The mark is the square left end of the logo; it is fitted into 40 x 40.
        const int side = qMin(logo_.height(), logo_.width());
        // Example: a 300 x 60 logo gives side 60 and a mark of 80 x 60; scaled into 40 x 40 that
        // is 40 x 30, drawn at (15, 17).
        const QRect mark(0, 0, qMin(logo_.width(), side * 4 / 3), side);
        QRect target(15, 12, 40, 40);
        const QSize fitted = mark.size().scaled(target.size(), Qt::KeepAspectRatio);
        target = QRect(target.x() + (40 - fitted.width()) / 2, target.y() + (40 - fitted.height()) / 2,
                       fitted.width(), fitted.height());
        p.drawPixmap(target, logo_, mark);
    }
    // The controller number, so that two boxes can be told apart.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(235, 235, 235));
    p.drawText(QRect(44, 40, 20, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(slot_));
}

void ControllerBox::mouseReleaseEvent(QMouseEvent* event) {
    // A release dragged outside the tile, or on the tile already selected, asks for nothing, so a
    // selected box is never re-requested.
    if (event->button() == Qt::LeftButton && !selected_ && rect().contains(event->pos()))
        emit box_true(shownIndex_);
    QWidget::mouseReleaseEvent(event);
}

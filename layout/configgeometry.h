#pragma once
// Where things sit on the controller configuration page (1200 x 800). Shared by the page and
// by the picture generator, which draws the controller picture with its five sockets exactly
// under the port buttons' connector lines.
#include <QPoint>
#include <QRect>

namespace lw::config {

constexpr int PAGE_WIDTH = 1200;
constexpr int PAGE_HEIGHT = 800;
constexpr int BACKGROUND_WIDTH = 1590;
constexpr int BACKGROUND_HEIGHT = 890;

// Controller list: two columns of eight.
constexpr int COLUMN_SIZE = 8;
constexpr int BOX_W = 70, BOX_H = 60;
constexpr int ROW_PITCH = 80;
inline QRect boxRect(int shown) {
    return shown < COLUMN_SIZE ? QRect(50, ROW_PITCH * shown + 20, BOX_W, BOX_H)
                               : QRect(180, ROW_PITCH * (shown - COLUMN_SIZE) + 20, BOX_W, BOX_H);
}
inline QRect checkRect(int shown) {
    return shown < COLUMN_SIZE ? QRect(20, ROW_PITCH * shown + 40, 15, 15)
                               : QRect(160, ROW_PITCH * (shown - COLUMN_SIZE) + 40, 15, 15);
}

// Port buttons 1..5 (index 0..4).
constexpr int PORT_SIZE = 70;
constexpr int PORT_DROP_SIZE = 80; // a drop counts strictly inside this square around a port
constexpr QPoint PORT_POS[5] = {{680, 500}, {500, 500}, {320, 500}, {310, 90}, {490, 90}};
inline QRect portRect(int index) {
    return QRect(PORT_POS[index], QSize(PORT_SIZE, PORT_SIZE));
}
inline bool insidePortDrop(int index, QPoint p) {
    const int m = (PORT_DROP_SIZE - PORT_SIZE) / 2;
    const int left = PORT_POS[index].x() - m, top = PORT_POS[index].y() - m;
    return p.x() > left && p.x() < left + PORT_DROP_SIZE && p.y() > top && p.y() < top + PORT_DROP_SIZE;
}

// The controller picture between the two rows of ports, and where on the page its sockets
// are: the connector line of a selected port runs from the port button to its socket.
constexpr QRect CONTROLLER_PICTURE(290, 195, 500, 270);
inline QPoint socketOf(int index) {
    const QPoint c = portRect(index).center();
    const bool top = index >= 3;
    return QPoint(c.x(), top ? CONTROLLER_PICTURE.top() + 22 : CONTROLLER_PICTURE.bottom() - 22);
}
inline QPoint portEdgeOf(int index) {
    const QRect r = portRect(index);
    return index >= 3 ? QPoint(r.center().x(), r.bottom() + 1) : QPoint(r.center().x(), r.top());
}

// Device picture panels (one per family) and the two sub-lists that pop over them.
constexpr QRect PICTURE_PANEL(820, 20, 285, 570);
constexpr int PICTURE_SIZE = 80;
constexpr int PICTURE_PITCH = 90;
inline QRect pictureRect(int position) {
    return QRect(((position - 1) % 3) * PICTURE_PITCH + 10, ((position - 1) / 3) * PICTURE_PITCH + 10,
                 PICTURE_SIZE, PICTURE_SIZE);
}
constexpr QRect SUB_LIST(820, 20, 285, 180);

// Buttons, the keyboard and the memory modules.
constexpr QRect DONE_BUTTON(950, 610, 100, 40);
constexpr QRect SCAN_BUTTON(900, 640, 70, 30);
// "Use real hardware" (shown with the virtual rig) stands apart from the keyboard's picture and
// check box at the bottom left, right of the permission notice (which the rig never shows);
// a long caption may take two lines in its room.
constexpr QRect REAL_HARDWARE_BUTTON(1055, 720, 140, 32);
constexpr QRect REAL_HARDWARE_ROOM(1055, 712, 140, 56);
constexpr QRect KEYBOARD_PICTURE(50, 665, 120, 120);
constexpr QRect KEYBOARD_CHECK(20, 715, 15, 15);
inline QRect memoryPicture(int shown) {
    const int below = shown > COLUMN_SIZE ? shown - COLUMN_SIZE : 0;
    return QRect(180, ROW_PITCH * below + 20, 50, 50);
}
inline QRect memoryCheck(int shown) {
    const int below = shown > COLUMN_SIZE ? shown - COLUMN_SIZE : 0;
    return QRect(160, ROW_PITCH * below + 37, 15, 15);
}

// The panels over the page: "nothing found" and the pair warnings.
// The "Network" box: the controllers of the lighting servers, below the lower ports.
constexpr QRect NETWORK_PANEL(290, 588, 510, 82);
constexpr QRect WARNING_PANEL(300, 160, 600, 440);
constexpr QRect PAIR_WARNING(400, 250, 400, 200);

} // namespace lw::config

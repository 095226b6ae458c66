/*
 * Builds a rounded dark panel with a warning picture, a yellow word-wrapped message, a selectable
 * permission notice that stays hidden while empty, and two buttons whose clicks are forwarded as
 * rescan_signal and virtual_rig_signal. Every change to what is shown, a resize and a retranslate
 * all end in layOut, which places the labels at fixed heights and centres the visible buttons
 * along the bottom before handing them to lw::fitRow with their captions.
 */
#include "layout/warning_view.h"
#include "layout/caption.h"

#include "core/appglobals.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

const char* const kButtonStyle =
    "QPushButton{background: rgb(38, 38, 38);border: 1px solid rgb(106, 106, 102);color: rgb(255, 255, 255);}"
    "QPushButton:hover{background:rgb(200, 0, 0);}QPushButton:Checked{background:rgb(200, 0, 0);}"
    "QPushButton:disabled{background: black;}";

// Shrinks the point size by two on scaled displays: panelFont(16) gives 14 when lw::dpiScale is
// above 1.0 and 16 otherwise.
QFont panelFont(int normalSize) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(lw::dpiScale > 1.0 ? normalSize - 2 : normalSize);
    f.setWeight(QFont::Light);
    return f;
}

} // namespace

warning_view::warning_view(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("warning_view"));
    // Without this attribute a plain QWidget subclass does not paint the style sheet's background
    // and border.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#warning_view{background-color: rgba(30, 30, 30, 235); border: 1px solid rgb(90, 90, 90);"
        "border-radius: 8px;}"));

    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("warning_picture"));
    picture_->setAlignment(Qt::AlignCenter);
    const QPixmap pix(lw::imagePath(QStringLiteral("Images/Warning.png")));
    // A missing image leaves the picture label empty; the scaling keeps the aspect ratio within
    // 110 by 110.
    if (!pix.isNull())
        picture_->setPixmap(pix.scaled(110, 110, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("warning_message"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color:yellow;"));
    message_->setFont(panelFont(16));

    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("permission_notice"));
    notice_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice_->setWordWrap(true);
    notice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice_->setStyleSheet(QStringLiteral("color:white;"));
    notice_->setFont(panelFont(11));
    notice_->hide();

    rescan_ = new QPushButton(this);
    rescan_->setObjectName(QStringLiteral("rescan_btn"));
    rescan_->setStyleSheet(QString::fromLatin1(kButtonStyle));
    connect(rescan_, &QPushButton::clicked, this, &warning_view::rescan_signal);

    virtualRig_ = new QPushButton(this);
    virtualRig_->setObjectName(QStringLiteral("virtual_rig_btn"));
    virtualRig_->setStyleSheet(QString::fromLatin1(kButtonStyle));
    connect(virtualRig_, &QPushButton::clicked, this, &warning_view::virtual_rig_signal);

    retranslate();
    layOut();
}

void warning_view::retranslate() {
    layOut(); // the buttons' captions, fitted to the panel
    virtualRig_->setToolTip(tr("Set up and paint a show on emulated controllers, without hardware."));
}

void warning_view::setMessage(const QString& text) {
    message_->setText(text);
}
QString warning_view::message() const {
    return message_->text();
}

void warning_view::setPermissionNotice(const QString& text) {
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
    layOut();
}
QString warning_view::permissionNotice() const {
    // isVisibleTo(this) reflects setVisible on the notice even before the panel is shown, so the
    // text comes back only while it is non-empty.
    return notice_->isVisibleTo(this) ? notice_->text() : QString();
}

void warning_view::setVirtualRigOffered(bool offered) {
    virtualRig_->setVisible(offered);
    layOut();
}

void warning_view::resizeEvent(QResizeEvent*) {
    layOut();
}

void warning_view::layOut() {
    const int w = width();
    const int h = height();
    picture_->setGeometry(0, 20, w, 120);
    message_->setGeometry(20, 150, w - 40, 60);
    // The notice fills the band between the message and 70 pixels above the bottom; at a height of
    // 400 it is 115 pixels tall.
    notice_->setGeometry(40, 215, w - 80, h - 215 - 70);
    // The rig button's own visibility decides the layout, so it is right even while the panel
    // itself is hidden.
    const bool rig = virtualRig_->isVisibleTo(this);
    const int rescanW = 120, rigW = 240, gap = 20;
    const int total = rig ? rescanW + gap + rigW : rescanW;
    // At width 600 with the rig button, total is 120 + 20 + 240 = 380, so x is 110 and the rig
    // button starts at 250; without it x is 240.
    const int x = (w - total) / 2;
    lw::setDesignedGeometry(rescan_, QRect(x, h - 60, rescanW, 36));
    lw::setDesignedGeometry(virtualRig_, QRect(x + rescanW + gap, h - 60, rigW, 36));
    // Captions longer than the designed buttons widen them across the panel.
    QList<QWidget*> row{rescan_};
    QStringList texts{tr("Rescan")};
    if (rig) {
        row << virtualRig_;
        texts << tr("Continue with the virtual rig");
    }
    // The band given to lw::fitRow runs 10 pixels in from each side at the buttons' height, with
    // the same 20-pixel gap.
    lw::fitRow(row, texts, panelFont(12), QRect(10, h - 60, w - 20, 36), gap);
}

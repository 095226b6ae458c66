/*
 * Builds the editor's small frameless windows and its settings panel from hand-placed geometry,
 * shared style sheets and a font whose size follows the screen scale. Both question dialogs derive
 * from AnswerDialog. Each answer button carries its numeric code as its object name, and one slot
 * turns the clicked sender back into that code. The settings view reads three values from the INI
 * file when it is built, and writes the usage-report and audio-offset values back as soon as their
 * controls change. Captions are set through lw::fitCaption in retranslate or restyle, so calling
 * these again relabels the widgets in the current language.
 */
#include "app/dialogs.h"

#include "core/appglobals.h"
#include "app/startup.h"
#include "app/autoupdatecheck.h"
#include "app/companion.h"
#include "audio/songsync.h"
#include "app/networklighting.h"
#include "layout/caption.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace lw {
const char* const STYLE_PANEL_BUTTON =
    "QPushButton{background: rgb(70, 70, 70);border: 1px solid rgb(106, 106, 102);color: rgb(200, 200, 200);}"
    "QPushButton:hover{background:rgb(150, 0, 0);}QPushButton:Checked{background:rgb(150, 0, 0);}"
    "QPushButton:disabled{background: black;}";
const char* const STYLE_DIALOG_BUTTON =
    "QPushButton{background: rgb(120, 120, 120);border: 1px solid rgb(106, 106, 102);color: rgb(200, 200, 200);}"
    "QPushButton:hover{background:rgb(150, 0, 0);}QPushButton:Checked{background:rgb(150, 0, 0);}"
    "QPushButton:disabled{background: black;}";
const char* const STYLE_SETTING_BUTTON =
    "QPushButton{background: rgb(70, 70, 70);border: 1px solid rgb(106, 106, 102);color: rgb(200, 200, 200);}"
    "QPushButton:hover{background:rgb(100, 0, 0);}QPushButton:Checked{background:rgb(150, 0, 0);}"
    "QPushButton:disabled{background: black;}";
// The four sheets differ only in their background and hover shades. STYLE_SETTING_CHOSEN has no
// hover rule, so a chosen setting stays red while the pointer passes over it.
const char* const STYLE_SETTING_CHOSEN =
    "QPushButton{background: rgb(150, 0, 0);border: 1px solid rgb(106, 106, 102);color: rgb(200, 200, 200);}"
    "QPushButton:Checked{background:rgb(150, 0, 0);}QPushButton:disabled{background: black;}";

QFont shellFont(int smallSize, int largeSize) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(dpiScale == 1.0 ? smallSize : largeSize);
    f.setWeight(25);
    return f;
}
} // namespace lw

// Lets this file pass plain literals. The path lookup itself is lw::imagePath.
static QString imagePath(const char* name) { return lw::imagePath(QLatin1String(name)); }

// ---- main_menu ---------------------------------------------------------------------------

main_menu::main_menu(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("main_menu"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#main_menu{background-color:rgb(100,100,100);}"));
    // The window buttons are placed at fixed offsets from the right edge. After a resize they stay
    // where they were until placeButtons is called with the new width.
    resize(1200, 30);
    logo_ = new QLabel(this);
    logo_->setObjectName(QStringLiteral("menuimage"));
    logo_->setGeometry(0, 0, 140, 30);
    logo_->setPixmap(QPixmap(imagePath("Images/menulogo.png")));
    // Each button is 20 × 20 and shows its picture as a border-image, so the picture is stretched
    // to the button's size.
    auto makeButton = [this](const char* name, const char* image) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->resize(20, 20);
        b->setStyleSheet(QStringLiteral("QPushButton{border:none;border-image:url(%1);}").arg(imagePath(image)));
        return b;
    };
    close_ = makeButton("btn_close", "Images/btn_close.png");
    min_ = makeButton("btn_min", "Images/btn_min.png");
    set_ = makeButton("btn_set", "Images/btn_set.png");
    // The close button only re-emits as clicked. The receiver decides what closing means.
    connect(close_, &QPushButton::clicked, this, &main_menu::clicked);
    connect(min_, &QPushButton::clicked, this, &main_menu::click_min);
    connect(set_, &QPushButton::clicked, this, &main_menu::click_set);
    placeButtons(width());
}

// At the initial width of 1200 the buttons land at x 1170, 1145 and 1120: 25 px apart, which
// leaves 5 px between the 20 px buttons.
void main_menu::placeButtons(int width) {
    close_->move(width - 30, 5);
    min_->move(width - 55, 5);
    set_->move(width - 80, 5);
}

// ---- the answer dialogs ------------------------------------------------------------------

AnswerDialog::AnswerDialog(QWidget* parent) : QWidget(parent) {
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    // The one sheet set on the base widget colours the base and both subclasses, and turns every
    // label inside white.
    setStyleSheet(QStringLiteral("AnswerDialog, messagecloseapp, devicechange_view{background-color:rgb(60,60,60);}"
                                 "QLabel{color:white;}"));
    resize(300, 150);
    text_ = new QLabel(this);
    text_->setGeometry(0, 50, 300, 30);
    text_->setAlignment(Qt::AlignCenter);
    text_->setFont(lw::shellFont(10, 12));
    // Created hidden; the owner shows it when the question is asked.
    hide();
}

// The code becomes the object name, which is how button() finds the button and how select_btn
// reports it. Codes must therefore be unique within a dialog. The row is placed at y 100, but
// setTexts later hands these buttons to lw::fitRow with its own rectangle.
QPushButton* AnswerDialog::addButton(int code, int x) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString::number(code));
    b->setGeometry(x, 100, 45, 25);
    b->setFont(lw::shellFont(8, 10));
    b->setStyleSheet(QLatin1String(lw::STYLE_DIALOG_BUTTON));
    connect(b, &QPushButton::clicked, this, &AnswerDialog::select_btn);
    return b;
}

// Searches direct children only, so labels or deeper widgets never match. A code that was never
// added gives null.
QPushButton* AnswerDialog::button(int code) const {
    return findChild<QPushButton*>(QString::number(code), Qt::FindDirectChildrenOnly);
}

void AnswerDialog::select_btn() {
    // sender() is null when the slot is called directly, and then nothing is emitted. The name is
    // parsed with toInt, which yields 0 for a name that is not a number.
    if (QObject* s = sender()) emit send_btn_message(s->objectName().toInt());
}

messagecloseapp::messagecloseapp(QWidget* parent) : AnswerDialog(parent) {
    // Codes 1, 2 and 3 receive the captions of retranslate's list in order: Yes, No, Cancel.
    addButton(1, 70);
    addButton(2, 130);
    addButton(3, 190);
    retranslate();
}

void AnswerDialog::setTexts(const QString& question, const QStringList& answers) {
    // The question may take two lines above the buttons; the buttons share the dialog's width.
    lw::fitCaption(text_, question, lw::shellFont(10, 12), QRect(10, 35, 280, 60));
    // Answer i labels the button with code i + 1; for example, "Cancel" at index 2 lands on code
    // 3. Buttons beyond the list keep their old captions.
    QList<QWidget*> row;
    for (int code = 1; code <= answers.size(); ++code) row << button(code);
    lw::fitRow(row, answers, lw::shellFont(8, 10), QRect(10, 100, 280, 25), 15);
}

void messagecloseapp::retranslate() {
    setTexts(tr("Do you want to save this project?"), {tr("Yes"), tr("No"), tr("Cancel")});
}

devicechange_view::devicechange_view(QWidget* parent) : AnswerDialog(parent) {
    // Code 1 is Save and code 2 is Close, in the order retranslate passes them.
    addButton(1, 90);
    addButton(2, 160);
    retranslate();
}

void devicechange_view::retranslate() {
    setTexts(tr("Controller cannot be found."), {tr("Save"), tr("Close")});
}

// ---- setting_view ------------------------------------------------------------------------

setting_view::setting_view(QWidget* parent) : QWidget(parent) {
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("setting_view{background-color:rgb(40,40,40);}"));
    resize(150, 550);
    // StrongFocus lets the panel take focus by click and by Tab, so the focus overrides below are
    // reached.
    setFocusPolicy(Qt::StrongFocus);
    // Each button's object name is its index, which slot_selectColorBlock parses back. languages_
    // has room for 11 buttons, so LANGUAGE_COUNT may not exceed 11. With 11, the buttons step 35
    // px from y 5, and the last one spans y 355 to 385, just above the auto-update button at 390.
    for (int i = 0; i < lw::LANGUAGE_COUNT; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::number(i));
        b->setGeometry(5, 5 + 35 * i, 140, 30);
        b->setFont(lw::shellFont(8, 10));
        connect(b, &QPushButton::clicked, this, &setting_view::slot_selectColorBlock);
        languages_[i] = b;
    }
    autoUpdate_ = new QPushButton(this);
    autoUpdate_->setObjectName(QStringLiteral("autoupdate"));
    autoUpdate_->setGeometry(5, 390, 140, 30);
    autoUpdate_->setFont(lw::shellFont(8, 10));
    // Reflects the in-memory flag as it stands at construction; this file does not load the flag
    // from the INI file.
    autoUpdate_->setStyleSheet(QLatin1String(lw::isStartAutoUpdate ? lw::STYLE_SETTING_CHOSEN : lw::STYLE_SETTING_BUTTON));
    connect(autoUpdate_, &QPushButton::clicked, this, &setting_view::update_status);
    usageReport_ = new QCheckBox(this);
    usageReport_->setObjectName(QStringLiteral("usagereport"));
    usageReport_->setGeometry(5, 425, 140, 30);
    usageReport_->setStyleSheet(QStringLiteral("QCheckBox{color: rgb(200, 200, 200);}"));
    {
        QSettings ini(lw::appPaths().fanIniPath, QSettings::IniFormat);
        // The box starts checked only when the value read under a 0..1 range with default 0 equals
        // 1. It is set before the toggled connection below, so loading neither writes nor logs.
        usageReport_->setChecked(lw::readIniInt(ini, QLatin1String(lw::USAGE_REPORT_KEY), 0, 1, 0) == 1);
    }
    connect(usageReport_, &QCheckBox::toggled, this, [](bool on) {
        // The file is opened anew and synced on every toggle, so each choice is on disk at once.
        QSettings ini(lw::appPaths().fanIniPath, QSettings::IniFormat);
        ini.setValue(QLatin1String(lw::USAGE_REPORT_KEY), on ? 1 : 0);
        ini.sync();
        qDebug() << "usage report" << on;
    });
    audioOffsetText_ = new QLabel(this);
    audioOffsetText_->setGeometry(5, 456, 140, 26);
    audioOffsetText_->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));
    audioOffset_ = new QSpinBox(this);
    audioOffset_->setObjectName(QStringLiteral("audiooffset"));
    audioOffset_->setGeometry(5, 484, 140, 28);
    audioOffset_->setRange(lw::AUDIO_OFFSET_MIN_MS, lw::AUDIO_OFFSET_MAX_MS);
    audioOffset_->setSingleStep(5);
    audioOffset_->setStyleSheet(QStringLiteral("QSpinBox{color: rgb(220, 220, 220); background-color: rgb(60, 60, 60);}"));
    {
        QSettings ini(lw::appPaths().fanIniPath, QSettings::IniFormat);
        // The saved offset is read within the spin box's own bounds, defaulting to 0. As with the
        // boxes, the value is set before the handler is connected, so loading it writes nothing
        // and emits no send_audio_offset.
        audioOffset_->setValue(lw::readIniInt(ini, QLatin1String(lw::AUDIO_OFFSET_SETTING), lw::AUDIO_OFFSET_MIN_MS,
                                              lw::AUDIO_OFFSET_MAX_MS, 0));
    }
    // QOverload picks the int form of valueChanged. Each 5 ms step both rewrites the file and
    // emits the new offset, so holding an arrow key writes repeatedly.
    connect(audioOffset_, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int ms) {
        QSettings ini(lw::appPaths().fanIniPath, QSettings::IniFormat);
        ini.setValue(QLatin1String(lw::AUDIO_OFFSET_SETTING), ms);
        ini.sync();
        emit send_audio_offset(ms);
    });
    sdkServer_ = new QCheckBox(this);
    sdkServer_->setObjectName(QStringLiteral("sdkserver"));
    sdkServer_->setGeometry(5, 515, 140, 30);
    sdkServer_->setStyleSheet(QStringLiteral("QCheckBox{color: rgb(200, 200, 200);}"));
    {
        QSettings ini(lw::appPaths().fanIniPath, QSettings::IniFormat);
        sdkServer_->setChecked(lw::readIniInt(ini, QLatin1String(lw::SDK_SERVER_KEY), 0, 1, 0) == 1);
    }
    // This box is only forwarded as a signal; this file writes nothing for it.
    connect(sdkServer_, &QCheckBox::toggled, this, &setting_view::sdkServerToggled);
    // The first restyle, which also sets every caption in the panel.
    setLanguage(0);
    hide();
}

void setting_view::restyle() {
    for (int i = 0; i < lw::LANGUAGE_COUNT; ++i) {
        // The chosen language's button gets the red style and all others the plain one. Captions
        // go through tr at call time, so each call relabels in the language now in force.
        languages_[i]->setStyleSheet(QLatin1String(i == language_ ? lw::STYLE_SETTING_CHOSEN : lw::STYLE_SETTING_BUTTON));
        lw::fitCaption(languages_[i], tr(lw::LANGUAGES[i].captionKey), lw::shellFont(8, 10));
    }
    lw::fitCaption(autoUpdate_, tr("Auto Update On"), lw::shellFont(8, 10));
    lw::fitCaption(usageReport_, tr("Send usage report"), lw::shellFont(8, 10));
    lw::fitCaption(audioOffsetText_, tr("Audio offset (ms)"), lw::shellFont(8, 10));
    lw::fitCaption(sdkServer_, tr("Lighting server"), lw::shellFont(8, 10));
    // The tooltip is set only while it is empty, so it keeps the language that was in force at the
    // first restyle.
    if (sdkServer_->toolTip().isEmpty())
        sdkServer_->setToolTip(tr("Other programs on this PC may list the devices and set their colours"));
}

void setting_view::setLanguage(int index) {
    // An index outside 0..LANGUAGE_COUNT-1 falls back to 0; for example, -1 marks the first
    // language.
    language_ = (index >= 0 && index < lw::LANGUAGE_COUNT) ? index : 0;
    restyle();
}

void setting_view::slot_selectColorBlock() {
    QObject* s = sender();
    if (!s) return;
    bool ok = false;
    // Only senders named with a valid index act. Other children, such as "autoupdate", fail the
    // toInt check or the range check and are ignored.
    const int index = s->objectName().toInt(&ok);
    if (!ok || index < 0 || index >= lw::LANGUAGE_COUNT) return;
    language_ = index;
    restyle();
    // The main window switches and stores the language, and marks here the one in force.
    emit send_languagenum(index);
    qDebug() << "colorBlockIndex" << index;
}

void setting_view::update_status() {
    // Flips the global flag in memory and restyles to match; the flag is not written to a file
    // here.
    lw::isStartAutoUpdate = !lw::isStartAutoUpdate;
    autoUpdate_->setStyleSheet(QLatin1String(lw::isStartAutoUpdate ? lw::STYLE_SETTING_CHOSEN : lw::STYLE_SETTING_BUTTON));
    qDebug() << "autoupdate" << lw::isStartAutoUpdate;
}

void setting_view::focusInEvent(QFocusEvent* e) {
    qDebug() << "settingfocusInEvent";
    QWidget::focusInEvent(e);
}

void setting_view::focusOutEvent(QFocusEvent* e) {
    qDebug() << "settingfocusOutEvent";
    QWidget::focusOutEvent(e);
}

// ---- help_view ---------------------------------------------------------------------------

help_view::help_view(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("help_view{background-color:rgba(40,40,40,240);border:1px solid rgb(106,106,102);}"
                                 "QLabel{color:white;}"));
    resize(600, 400);
    // Eight labels on a 40 px pitch from y 20, so the last one starts at y 300, above the licence
    // line at 345.
    for (int i = 0; i < 8; ++i) {
        lines_[i] = new QLabel(this);
        lines_[i]->setGeometry(20, 20 + 40 * i, 560, 30);
    }
    licence_ = new QLabel(this);
    licence_->setObjectName(QStringLiteral("licence"));
    licence_->setGeometry(20, 345, 450, 45);
    licence_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    licence_->setStyleSheet(QStringLiteral("color: rgb(170, 170, 170);"));
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("close_btn"));
    close_->setGeometry(500, 355, 80, 30);
    close_->setStyleSheet(QLatin1String(lw::STYLE_DIALOG_BUTTON));
    connect(close_, &QPushButton::clicked, this, &help_view::send_close_help_view);
    retranslate();
    hide();
}

void help_view::retranslate() {
    // QT_TR_NOOP only marks the strings for extraction, so the array holds source text. The tr
    // call in the loop translates them with the current language.
    const char* texts[8] = {
        QT_TR_NOOP("Drag & Hold Mouse Key: Move the color block object."),
        QT_TR_NOOP("Ctrl + Mouse Click: Multiple choose color block objects."),
        QT_TR_NOOP("Shift + Left and Right key: Move the timeline to color block object top & bottom."),
        QT_TR_NOOP("Ctrl + C: Copy the selected color block objects"),
        QT_TR_NOOP("Ctrl + V: Paste the color block objects behind the timeline."),
        QT_TR_NOOP("Ctrl + Z: Undo"),
        QT_TR_NOOP("Delete: Remove the color block objects."),
        QT_TR_NOOP("Space: Play the edited lighting effect."),
    };
    // A line that is too long for one line takes two, down to the next one.
    for (int i = 0; i < 8; ++i)
        lw::fitCaption(lines_[i], tr(texts[i]), lw::shellFont(10, 12), QRect(20, 20 + 40 * i, 560, 38));
    // The program's licence, below the keys.
    lw::fitCaption(licence_,
                   tr("Lumaweave %1 is free software: GNU General Public License, version 3 or later. No warranty.")
                       .arg(QLatin1String(lw::appVersion)),
                   lw::shellFont(8, 10));
    // The close button's caption may widen it into a rectangle larger than its constructor
    // geometry.
    lw::fitCaption(close_, tr("Close"), lw::shellFont(8, 10), QRect(480, 350, 100, 40));
}

// The menu entry toggles the view; the close button only signals, and leaves hiding to the
// receiver.
void help_view::slotMenu_help() { setVisible(!isVisible()); }

// ---- Loading_View ------------------------------------------------------------------------

Loading_View::Loading_View(QWidget* parent) : QWidget(parent) {
    // Sized to cover the whole window, so paintEvent's translucent fill dims everything behind the
    // view.
    resize(1920, 1080);
    timer_ = new QTimer(this);
    // Each 40 ms tick adds 20 degrees, so the wheel makes a full turn in 18 ticks (720 ms).
    timer_->setInterval(40);
    connect(timer_, &QTimer::timeout, this, &Loading_View::rotate);
    progress_ = new QProgressBar(this);
    progress_->setGeometry(500, 420, 200, 12);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    warning_ = new QWidget(this);
    warning_->setObjectName(QStringLiteral("label_Warning"));
    warning_->setAttribute(Qt::WA_StyledBackground);
    warning_->setStyleSheet(QStringLiteral("#label_Warning{background-color:rgb(70,70,70);} QLabel{color:white;}"));
    warning_->setGeometry(450, 300, 300, 150);
    warningText_ = new QLabel(warning_);
    warningText_->setGeometry(0, 40, 300, 30);
    warningText_->setAlignment(Qt::AlignCenter);
    auto* ok = new QPushButton(warning_);
    ok->setObjectName(QStringLiteral("btn_OK"));
    ok->setGeometry(125, 100, 50, 25);
    ok_ = ok;
    ok->setStyleSheet(QLatin1String(lw::STYLE_DIALOG_BUTTON));
    connect(ok, &QPushButton::clicked, this, &Loading_View::slot_CloseApp);
    warning_->hide();
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("btn_cancel_loading"));
    cancel_->setGeometry(560, 445, 80, 25);
    cancel_->setStyleSheet(QLatin1String(lw::STYLE_DIALOG_BUTTON));
    // Cancel is only forwarded; this view does not stop the load itself.
    connect(cancel_, &QPushButton::clicked, this, &Loading_View::cancel_requested);
    cancel_->hide();
    retranslate();
    hide();
}

void Loading_View::retranslate() {
    lw::fitCaption(cancel_, tr("Cancel"), lw::shellFont(8, 10), QRect(520, 445, 160, 25));
    lw::fitCaption(warningText_, tr("Can not Find VK BRAWNMEM"), lw::shellFont(8, 10), QRect(10, 25, 280, 70));
    lw::fitCaption(ok_, tr("OK"), lw::shellFont(8, 10), QRect(90, 100, 120, 25));
}

void Loading_View::setCancellable(bool on) { cancel_->setVisible(on); }

void Loading_View::isStartLoading(bool start) {
    if (start) {
        // Progress resets only when the view was hidden, so repeated start calls while it is
        // showing keep the current value. The timer is started only if idle, so its ticks are not
        // reset.
        if (isHidden()) progress_->setValue(0);
        show();
        raise();
        if (!timer_->isActive()) timer_->start();
    } else {
        hide();
        timer_->stop();
        // Hiding also hides Cancel, so each new load must call setCancellable again to offer it.
        cancel_->hide();
    }
}

bool Loading_View::spinning() const { return timer_->isActive(); }
int Loading_View::value() const { return progress_->value(); }

void Loading_View::rotate() {
    // Wraps at 360; for example, 340 + 20 gives 0.
    angle_ = (angle_ + 20) % 360;
    update();
}

// amount is a step added to the current value, not a position. The int cast drops the fraction, so
// 2.7 adds 2 and a 0.5 step adds nothing.
void Loading_View::set_value(float amount) { progress_->setValue(progress_->value() + int(amount)); }

void Loading_View::slot_CloseApp() {
    qDebug() << "Loading_View::slot_CloseApp";
    qDebug() << "RUDIDAverirEzoziro::closeApplication";
    // Companion programs are closed before the event loop is asked to quit.
    lw::CompanionLink::closeMemoryPrograms();
    QCoreApplication::quit();
}

void Loading_View::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 120));
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(600, 380);
    p.translate(centre);
    p.rotate(angle_);
    // Twelve ticks 30 degrees apart, between radii 18 and 28. Their alpha climbs from 60 to 236 in
    // steps of 16, so the wheel fades around its circle, and rotating by angle_ makes it spin.
    for (int i = 0; i < 12; ++i) {
        p.setPen(QPen(QColor(200, 0, 0, 60 + i * 16), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -18), QPointF(0, -28));
        p.rotate(30);
    }
}

// ---- Text_Lineedit -----------------------------------------------------------------------

Text_Lineedit::Text_Lineedit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("labelFanName"));
    setStyleSheet(QStringLiteral("border: 2px solid red ; color:red"));
}

void Text_Lineedit::focusInEvent(QFocusEvent* e) {
    qDebug() << "focusInEvent";
    // The signal is emitted before the base handler runs, so receivers learn of the focus change
    // first.
    emit focussed(true);
    QLineEdit::focusInEvent(e);
}

void Text_Lineedit::focusOutEvent(QFocusEvent* e) {
    qDebug() << "focusOutEvent";
    emit focussed(false);
    QLineEdit::focusOutEvent(e);
}

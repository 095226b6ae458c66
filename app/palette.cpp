/*
 * Implements the colour palette: a painted field of swatches, sliders with number fields, presets
 * and a row of custom swatches, all feeding one current colour held in rgb_. Each way of picking
 * (swatch press, preset, custom swatch, slider release, Return in a field) ends by setting rgb_
 * and emitting sendSelectRGB. It then emits sendallclicked too, unless LED edit mode is on or
 * apply-on-pick is off. Custom swatches live in numbered slots, tracked by slotsCreated_,
 * freedSlots_ and customCount_. They are written to the colour file after every insert or delete
 * and rebuilt from it by open_block. Palette_draw_rect is a separate, mouse-transparent,
 * image-masked background panel.
 */
#include "app/palette.h"
#include "layout/caption.h"

#include "core/appglobals.h"
#include "app/dialogs.h"
#include "app/paletteini.h"
#include "core/lightproject.h"

#include <QBitmap>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

// ---- ColorPickView ---------------------------------------------------------------------

// clang-format off
const char* const ColorPickView::COLOURS[COUNT] = {
    // red
    "#FFEBEE", "#FFCDD2", "#EF9A9A", "#E57373", "#EF5350", "#F44336", "#E53935", "#D32F2F", "#C62828", "#B71C1C",
    // pink
    "#FCE4EC", "#F8BBD0", "#F48FB1", "#F06292", "#EC407A", "#E91E63", "#D81B60", "#C2185B", "#AD1457", "#880E4F",
    // purple
    "#F3E5F5", "#E1BEE7", "#CE93D8", "#BA68C8", "#AB47BC", "#9C27B0", "#8E24AA", "#7B1FA2", "#6A1B9A", "#4A148C",
    // deep purple
    "#EDE7F6", "#D1C4E9", "#B39DDB", "#9575CD", "#7E57C2", "#673AB7", "#5E35B1", "#512DA8", "#4527A0", "#311B92",
    // indigo
    "#E8EAF6", "#C5CAE9", "#9FA8DA", "#7986CB", "#5C6BC0", "#3F51B5", "#3949AB", "#303F9F", "#283593", "#1A237E",
    // blue
    "#E3F2FD", "#BBDEFB", "#90CAF9", "#64B5F6", "#42A5F5", "#2196F3", "#1E88E5", "#1976D2", "#1565C0", "#0D47A1",
    // light blue
    "#E1F5FE", "#B3E5FC", "#81D4FA", "#4FC3F7", "#29B6F6", "#03A9F4", "#039BE5", "#0288D1", "#0277BD", "#01579B",
    // cyan
    "#E0F7FA", "#B2EBF2", "#80DEEA", "#4DD0E1", "#26C6DA", "#00BCD4", "#00ACC1", "#0097A7", "#00838F", "#006064",
    // teal
    "#E0F2F1", "#B2DFDB", "#80CBC4", "#4DB6AC", "#26A69A", "#009688", "#00897B", "#00796B", "#00695C", "#004D40",
    // green
    "#E8F5E9", "#C8E6C9", "#A5D6A7", "#81C784", "#66BB6A", "#4CAF50", "#43A047", "#388E3C", "#2E7D32", "#1B5E20",
    // light green
    "#F1F8E9", "#DCEDC8", "#C5E1A5", "#AED581", "#9CCC65", "#8BC34A", "#7CB342", "#689F38", "#558B2F", "#33691E",
    // lime
    "#F9FBE7", "#F0F4C3", "#E6EE9C", "#DCE775", "#D4E157", "#CDDC39", "#C0CA33", "#AFB42B", "#9E9D24", "#827717",
    // yellow
    "#FFFDE7", "#FFF9C4", "#FFF59D", "#FFF176", "#FFEE58", "#FFEB3B", "#FDD835", "#FBC02D", "#F9A825", "#F57F17",
    // amber
    "#FFF8E1", "#FFECB3", "#FFE082", "#FFD54F", "#FFCA28", "#FFC107", "#FFB300", "#FFA000", "#FF8F00", "#FF6F00",
    // orange
    "#FFF3E0", "#FFE0B2", "#FFCC80", "#FFB74D", "#FFA726", "#FF9800", "#FB8C00", "#F57C00", "#EF6C00", "#E65100",
    // deep orange
    "#FBE9E7", "#FFCCBC", "#FFAB91", "#FF8A65", "#FF7043", "#FF5722", "#F4511E", "#E64A19", "#D84315", "#BF360C",
    // brown
    "#EFEBE9", "#D7CCC8", "#BCAAA4", "#A1887F", "#8D6E63", "#795548", "#6D4C41", "#5D4037", "#4E342E", "#3E2723",
    // grey
    "#FAFAFA", "#F5F5F5", "#EEEEEE", "#E0E0E0", "#BDBDBD", "#9E9E9E", "#757575", "#616161", "#424242", "#212121",
    // blue grey
    "#ECEFF1", "#CFD8DC", "#B0BEC5", "#90A4AE", "#78909C", "#607D8B", "#546E7A", "#455A64", "#37474F", "#263238",
};
// clang-format on

QColor ColorPickView::colourAt(int hue, int shade) {
    // Any hue or shade outside the grid gives an invalid QColor rather than reading past the
    // table; the table is laid out hue-major, so (hue, shade) sits at hue * SHADES + shade.
    if (hue < 0 || hue >= HUES || shade < 0 || shade >= SHADES) return QColor();
    return QColor(QLatin1String(COLOURS[hue * SHADES + shade]));
}

ColorPickView::ColorPickView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("colorpickview"));
    setCursor(Qt::CrossCursor);
}

int ColorPickView::indexAt(QPoint p) const {
    // Cells have whole-pixel sizes from integer division, never below 1, so a widget narrower than
    // the grid still gives a usable cell size instead of dividing by zero.
    const int cw = std::max(1, width() / HUES), ch = std::max(1, height() / SHADES);
    if (!rect().contains(p)) return -1;
    // The pixels left over by the division belong to the last column or row. For example, at width
    // 215 a cell is 11 wide, and x = 212 gives 19, which is clamped to hue 18.
    const int hue = std::min(p.x() / cw, HUES - 1), shade = std::min(p.y() / ch, SHADES - 1);
    return hue * SHADES + shade;
}

QPoint ColorPickView::centreOf(int hue, int shade) const {
    const int cw = std::max(1, width() / HUES), ch = std::max(1, height() / SHADES);
    // Uses the same whole-pixel cells as indexAt, so the point it returns maps back to (hue,
    // shade) there; the last column's extra width is ignored.
    return QPoint(hue * cw + cw / 2, shade * ch + ch / 2);
}

void ColorPickView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // Cells are clipped to the rounded frame so the corners stay round; clipping is turned off
    // again before the outline is drawn so the full frame line shows.
    p.setClipPath(frame);
    const int cw = std::max(1, width() / HUES), ch = std::max(1, height() / SHADES);
    for (int hue = 0; hue < HUES; ++hue)
        for (int shade = 0; shade < SHADES; ++shade) {
            // The last column and row reach the edge.
            const int w = hue == HUES - 1 ? width() - hue * cw : cw;
            // Matches indexAt's clamping: the last column and row absorb the remainder, so no
            // strip of background is left at the right or bottom edge.
            const int h = shade == SHADES - 1 ? height() - shade * ch : ch;
            p.fillRect(QRect(hue * cw, shade * ch, w, h), colourAt(hue, shade));
        }
    p.setClipping(false);
    p.setPen(QPen(QColor(106, 106, 102), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
}

void ColorPickView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int i = indexAt(event->pos());
    if (i < 0) return;
    // The index from indexAt uses the same hue-major layout as the table, so it indexes COLOURS
    // directly without going through colourAt.
    const QColor c = QColor(QLatin1String(COLOURS[i]));
    emit onColorSelect(c.red(), c.green(), c.blue());
}

// ---- PaletteWidget ---------------------------------------------------------------------

const std::array<QColor, PaletteWidget::PRESET_COUNT> PaletteWidget::PRESETS = {
    QColor(255, 0, 0),   QColor(255, 127, 0), QColor(255, 255, 0), QColor(0, 255, 0),
    QColor(0, 255, 255), QColor(0, 0, 0),     QColor(0, 127, 255), QColor(0, 0, 255),
    QColor(127, 0, 255), QColor(255, 0, 255), QColor(255, 0, 127), QColor(255, 255, 255),
};

namespace {
constexpr int SWATCH_SIZE = 30;
constexpr const char* TEXT_STYLE = "color: rgb(200, 200, 200);";

// Arial at 10 points, light weight; used for the widget and passed to fitCaption so captions are
// measured in the font they are drawn with.
QFont paletteFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    f.setWeight(QFont::Light);
    return f;
}

// A custom swatch: framed, so a dark colour still shows; the one last pressed framed white.
QString swatchStyle(uint32_t colour, bool selected) {
    // The %4 placeholder is filled last but sits first in the string: it picks the white 2-pixel
    // border for the selected swatch or the grey 1-pixel one otherwise; hover always shows a red
    // border.
    return QStringLiteral("QPushButton{border-radius:6px; border:%4; background-color:rgb(%1,%2,%3);}"
                          "QPushButton:hover{border: 2px solid rgb(150, 0, 0);}")
        .arg(lw::rgbRed(colour))
        .arg(lw::rgbGreen(colour))
        .arg(lw::rgbBlue(colour))
        .arg(selected ? QStringLiteral("2px solid white") : QStringLiteral("1px solid rgb(106, 106, 102)"));
}

QRect swatchRect(int slot) {
    // Five swatches per row, 35 pixels apart across and 37 down, with the first column at x = 35;
    // slot 7, for example, lands at x = (2 + 1) * 35 = 105, y = 37.
    return QRect((slot % 5 + 1) * 35, (slot / 5) * 37, SWATCH_SIZE, SWATCH_SIZE);
}
} // namespace

PaletteWidget::PaletteWidget(QWidget* parent, const QString& iniPath)
    : QWidget(parent), iniPath_(iniPath.isEmpty() ? lw::appPaths().colourIniPath : iniPath) {
    setObjectName(QStringLiteral("palette"));
    setFont(paletteFont());

    pick_ = new ColorPickView(this);
    pick_->setGeometry(5, 0, 209, 150);
    connect(pick_, &ColorPickView::onColorSelect, this, &PaletteWidget::receive_RGB);

    const char* letters[3] = {"R", "G", "B"};
    using Setter = void (PaletteWidget::*)(int);
    using Release = void (PaletteWidget::*)();
    // Member-function pointers let one loop wire each slider to its own per-component slot:
    // valueChanged goes to setrtxt/setgtxt/setbtxt, and sliderReleased to the three release slots.
    const Setter setters[3] = {&PaletteWidget::setrtxt, &PaletteWidget::setgtxt, &PaletteWidget::setbtxt};
    const Release releases[3] = {&PaletteWidget::rsliderValue, &PaletteWidget::gsliderValue,
                                 &PaletteWidget::bsliderValue};
    for (int i = 0; i < 3; ++i) {
        const int y = 170 + 30 * i;
        letters_[size_t(i)] = new QLabel(this);
        letters_[size_t(i)]->setGeometry(5, y, 15, 15);
        letters_[size_t(i)]->setStyleSheet(QLatin1String(TEXT_STYLE));
        // The letter may stand a little taller than its slider.
        lw::fitCaption(letters_[size_t(i)], QLatin1String(letters[i]), paletteFont(), QRect(3, y - 5, 20, 25));
        QSlider* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QStringLiteral("slider%1").arg(letters[i]));
        s->setGeometry(25, y, 110, 15);
        s->setRange(0, 255);
        s->setFocusPolicy(Qt::NoFocus);
        // Each value change runs sliderMoved, which updates the field and preview and announces
        // only when the change did not come from a drag.
        connect(s, &QSlider::valueChanged, this, setters[i]);
        connect(s, &QSlider::sliderReleased, this, releases[i]);
        sliders_[size_t(i)] = s;
        QLineEdit* f = new QLineEdit(QStringLiteral("0"), this);
        f->setObjectName(QStringLiteral("field%1").arg(letters[i]));
        f->setGeometry(140, y, 30, 15);
        // Whole numbers 0..255 only: a digit that would pass 255 is refused as it is typed.
        f->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9]")), f));
        f->setStyleSheet(QStringLiteral("QLineEdit{background: rgb(40, 40, 40); color: rgb(220, 220, 220);"
                                        "border: 1px solid rgb(106, 106, 102);}"));
        // Lets eventFilter see focus entering a number field so it can emit focussed(true).
        f->installEventFilter(this);
        connect(f, &QLineEdit::returnPressed, this, &PaletteWidget::send_input);
        // Typing only moves the slider, with its signals blocked so sliderMoved does not run; rgb_
        // and the preview are left alone, and nothing is announced until Return reaches
        // send_input.
        connect(f, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            bool ok = false;
            const int v = text.toInt(&ok);
            if (!ok) return;
            const QSignalBlocker quiet(sliders_[size_t(i)]);
            sliders_[size_t(i)]->setValue(v);
        });
        fields_[size_t(i)] = f;
    }

    for (int i = 0; i < PRESET_COUNT; ++i) {
        QPushButton* b = new QPushButton(this);
        // The object name is the preset's index, which slot_selectColorBlock reads back from
        // sender() to tell which button was clicked.
        b->setObjectName(QString::number(i));
        // Six presets per row, two rows, each 20 pixels square.
        b->setGeometry((i % 6) * 38 + 5, (i / 6) * 35 + 265, 20, 20);
        b->setFocusPolicy(Qt::NoFocus);
        const QColor& c = PRESETS[size_t(i)];
        b->setStyleSheet(QStringLiteral("border-radius:10px; background-color:rgb(%1,%2,%3)")
                             .arg(c.red())
                             .arg(c.green())
                             .arg(c.blue()));
        connect(b, &QPushButton::clicked, this, &PaletteWidget::slot_selectColorBlock);
        presets_[size_t(i)] = b;
    }
    // Named "12", one past the last preset index, so slot_selectColorBlock takes its random-colour
    // branch for it.
    random_ = imageButton("12", QStringLiteral("Images/random.png"), QString(), QString(),
                          QRect(5, 335, 20, 20), this);
    connect(random_, &QPushButton::clicked, this, &PaletteWidget::slot_selectColorBlock);

    fill_ = new QPushButton(this);
    fill_->setObjectName(QStringLiteral("allbtn"));
    fill_->setGeometry(30, 335, 184, 20);
    fill_->setFocusPolicy(Qt::NoFocus);
    fill_->setStyleSheet(
        QStringLiteral("QPushButton{background: rgb(70, 70, 70);border: 1px solid rgb(106, 106, 102);"
                       "color: rgb(200, 200, 200);}QPushButton:hover{background:rgb(150, 0, 0);}"));
    connect(fill_, &QPushButton::clicked, this, &PaletteWidget::sendallclicked);

    customLabel_ = new QLabel(this);
    customLabel_->setObjectName(QStringLiteral("customtext"));
    customLabel_->setGeometry(5, 370, 150, 20);
    customLabel_->setStyleSheet(QLatin1String(TEXT_STYLE));
    insert_ =
        imageButton("insertcolorbtn", QStringLiteral("Images/Button_add.png"),
                    QStringLiteral("Images/Button_add_h.png"), QString(), QRect(165, 370, 20, 20), this);
    delete_ = imageButton("deletecolorbtn", QStringLiteral("Images/Button_delete.png"),
                          QStringLiteral("Images/Button_delete_h.png"),
                          QStringLiteral("Images/Button_delete_h.png"), QRect(192, 370, 20, 20), this);
    connect(insert_, &QPushButton::clicked, this, &PaletteWidget::send_insert_block);
    // Both the press and the release reach send_delete_block, but only the release deletes
    // anything.
    connect(delete_, &QPushButton::pressed, this, [this] { send_delete_block(true, false); });
    connect(delete_, &QPushButton::released, this, [this] { send_delete_block(false, true); });

    customArea_ = new QScrollArea(this);
    customArea_->setObjectName(QStringLiteral("customarea"));
    customArea_->setGeometry(5, 400, 210, 150);
    customArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    customArea_->setStyleSheet(QStringLiteral("QScrollArea{background: transparent; border: none;}"));
    // Created without a parent; setWidget gives it to the scroll area. Its height of four rows of
    // 37 holds twenty slots at five per row.
    customInner_ = new QWidget;
    customInner_->setObjectName(QStringLiteral("custominner"));
    customInner_->resize(210, 4 * 37);
    customInner_->setStyleSheet(QStringLiteral("#custominner{background: transparent;}"));
    customArea_->setWidget(customInner_);
    customArea_->viewport()->setAutoFillBackground(false);

    resize(219, 550);
    // Sets the translated captions once here; a later call refits them for a new language.
    resetlanguage();
}

QPushButton* PaletteWidget::imageButton(const char* name, const QString& image, const QString& hover,
                                        const QString& pressed, const QRect& geometry, QWidget* parent) {
    QPushButton* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::NoFocus);
    // The hover and pressed images are added only when given, so a button without them keeps its
    // plain image in those states.
    QString style = QStringLiteral("QPushButton{border-image:url(%1);}").arg(lw::imagePath(image));
    if (!hover.isEmpty())
        style += QStringLiteral("QPushButton:hover{border-image:url(%1);}").arg(lw::imagePath(hover));
    if (!pressed.isEmpty())
        style += QStringLiteral("QPushButton:pressed{border-image:url(%1);}").arg(lw::imagePath(pressed));
    b->setStyleSheet(style);
    return b;
}

QPushButton* PaletteWidget::customSwatch(int slot) const {
    // Out-of-range slots, including the -1 meaning no selection, give null, so callers can test
    // the result instead of the index.
    return slot >= 0 && slot < lw::CUSTOM_COLOUR_SLOTS ? swatches_[size_t(slot)] : nullptr;
}

QVector<uint32_t> PaletteWidget::customColours() const {
    QVector<uint32_t> out;
    for (int k = 0; k < lw::CUSTOM_COLOUR_SLOTS; ++k)
        if (swatches_[size_t(k)]) out.push_back(slotColours_[size_t(k)]);
    return out;
}

// ---- choosing a colour -------------------------------------------------------------------

void PaletteWidget::setColour(int red, int green, int blue) {
    // Each component is clamped first, so rgb_, the sliders and the fields always hold the same
    // in-range value.
    const int v[3] = {lw::clampComponent(red), lw::clampComponent(green), lw::clampComponent(blue)};
    for (int i = 0; i < 3; ++i) {
        rgb_[i] = v[i];
        // Blocking both widgets keeps setValue and setText from calling sliderMoved, which would
        // announce the colour; this method only sets it quietly.
        const QSignalBlocker a(sliders_[size_t(i)]), b(fields_[size_t(i)]);
        sliders_[size_t(i)]->setValue(v[i]);
        fields_[size_t(i)]->setText(QString::number(v[i]));
    }
    update(previewRect());
}

void PaletteWidget::choose(int red, int green, int blue) {
    setColour(red, green, blue);
    emit sendSelectRGB(rgb_[0], rgb_[1], rgb_[2]);
    // In LED edit mode, or with apply-on-pick off, the colour is announced but the fill-all
    // request is not sent.
    if (!ledEditMode_ && applyOnPick_) emit sendallclicked();
}

void PaletteWidget::receive_RGB(int red, int green, int blue) {
    choose(red, green, blue);
}

void PaletteWidget::slot_selectColorBlock() {
    bool ok = false;
    // With no sender, as in a direct call, ok stays false and nothing happens.
    const int i = sender() ? sender()->objectName().toInt(&ok) : -1;
    if (!ok) return;
    if (i >= 0 && i < PRESET_COUNT) {
        const QColor& c = PRESETS[size_t(i)];
        choose(c.red(), c.green(), c.blue());
    } else if (i == PRESET_COUNT && !ledEditMode_) {
        emit sendrandomcolor();
    }
}

void PaletteWidget::sliderMoved(int component, int value) {
    // Updates only this component; the others keep their values in rgb_.
    rgb_[component] = lw::clampComponent(value);
    const QSignalBlocker quiet(fields_[size_t(component)]);
    fields_[size_t(component)]->setText(QString::number(rgb_[component]));
    update(previewRect());
    // A change by key or wheel has no release: it is announced at once.
    if (!sliders_[size_t(component)]->isSliderDown()) sliderReleased();
}

void PaletteWidget::setrtxt(int value) {
    sliderMoved(0, value);
}
void PaletteWidget::setgtxt(int value) {
    sliderMoved(1, value);
}
void PaletteWidget::setbtxt(int value) {
    sliderMoved(2, value);
}

// Shares the announce-then-apply rule with choose, applied to whatever rgb_ holds after the drag.
void PaletteWidget::sliderReleased() {
    emit sendSelectRGB(rgb_[0], rgb_[1], rgb_[2]);
    if (!ledEditMode_ && applyOnPick_) emit sendallclicked();
}
void PaletteWidget::rsliderValue() {
    sliderReleased();
}
void PaletteWidget::gsliderValue() {
    sliderReleased();
}
void PaletteWidget::bsliderValue() {
    sliderReleased();
}

void PaletteWidget::send_input() {
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Reads all three fields, not just the one that got Return, because typing moved only the
        // sliders and left rgb_ unchanged.
        v[i] = fields_[size_t(i)]->text().toInt(&ok);
        if (!ok) v[i] = rgb_[i]; // an emptied field keeps its component
    }
    setColour(v[0], v[1], v[2]);
    // Pairs with the focussed(true) sent from eventFilter when a field gains focus.
    emit focussed(false);
    emit sendSelectRGB(rgb_[0], rgb_[1], rgb_[2]);
    if (!ledEditMode_ && applyOnPick_) emit sendallclicked();
}

bool PaletteWidget::eventFilter(QObject* watched, QEvent* event) {
    // Only the three number fields count; the event is always passed on, so their normal focus
    // handling is untouched.
    if (event->type() == QEvent::FocusIn &&
        std::find(fields_.begin(), fields_.end(), watched) != fields_.end())
        emit focussed(true);
    return QWidget::eventFilter(watched, event);
}

void PaletteWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->pos();
    // A left press inside the preview square announces the current colour again, without the
    // fill-all request.
    if (event->button() == Qt::LeftButton && p.x() >= 176 && p.x() <= 214 && p.y() >= 171 && p.y() <= 209)
        emit sendSelectRGB(rgb_[0], rgb_[1], rgb_[2]);
    QWidget::mousePressEvent(event);
}

void PaletteWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The background is loaded on the first paint and kept; if the image is missing, the load is
    // tried again on every paint.
    if (background_.isNull()) background_ = QPixmap(lw::imagePath(QStringLiteral("Images/background.png")));
    // The image is drawn into a 5000 by 600 rectangle, so it is scaled to that size and the widget
    // shows its top-left part.
    if (!background_.isNull()) p.drawPixmap(QRect(0, 0, 5000, 600), background_);
    p.setPen(Qt::NoPen);
    p.setBrush(currentColour());
    p.drawRect(previewRect());
}

// ---- custom colours ----------------------------------------------------------------------

void PaletteWidget::createSwatch(int slot, uint32_t colour) {
    QPushButton* b = new QPushButton(customInner_);
    b->setObjectName(QStringLiteral("custom%1").arg(slot));
    b->setGeometry(swatchRect(slot));
    b->setFocusPolicy(Qt::NoFocus);
    // A new swatch starts unselected; receive_key gives it the white border when it is pressed.
    b->setStyleSheet(swatchStyle(colour, false));
    connect(b, &QPushButton::clicked, this, [this, slot] { receive_key(slot, 1); });
    b->show();
    swatches_[size_t(slot)] = b;
    // The colour is kept per slot so the swatch can be restyled and chosen later without reading
    // its style sheet.
    slotColours_[size_t(slot)] = colour;
}

void PaletteWidget::receive_key(int slot, int button) {
    // Only button 1 on a present slot counts; an empty or out-of-range slot leaves the selection
    // as it was.
    if (button != 1 || !customSwatch(slot)) return;
    // The previously selected swatch, if any, gets its grey border back before the new one is
    // marked.
    if (QPushButton* old = customSwatch(selectedCustom_))
        old->setStyleSheet(swatchStyle(slotColours_[size_t(selectedCustom_)], false));
    selectedCustom_ = slot;
    swatches_[size_t(slot)]->setStyleSheet(swatchStyle(slotColours_[size_t(slot)], true));
    const uint32_t c = slotColours_[size_t(slot)];
    choose(lw::rgbRed(c), lw::rgbGreen(c), lw::rgbBlue(c));
}

void PaletteWidget::send_insert_block() {
    int slot = -1;
    // Freed slots are refilled lowest first before new ones are used. For example, with slots 0..2
    // made and slot 1 deleted, freedSlots_ is 1 and the next insert reuses slot 1.
    if (freedSlots_ > 0) {
        for (int k = 0; k < slotsCreated_ && slot < 0; ++k)
            if (!swatches_[size_t(k)]) slot = k;
        if (slot >= 0) --freedSlots_;
    } else if (slotsCreated_ < lw::CUSTOM_COLOUR_SLOTS) {
        slot = slotsCreated_++;
    }
    if (slot < 0) {
        qDebug() << "send_insert_block: all" << lw::CUSTOM_COLOUR_SLOTS << "custom colours in use";
        return;
    }
    // The new swatch takes the current colour.
    createSwatch(slot, lw::packRgb(rgb_[0], rgb_[1], rgb_[2]));
    ++customCount_;
    // Written at once, so the file always matches the swatches shown.
    store();
}

void PaletteWidget::send_delete_block(bool pressed, bool released) {
    Q_UNUSED(pressed) // the button shows its pressed picture by itself
    if (!released) return;
    QPushButton* b = customSwatch(selectedCustom_);
    if (!b) return;
    b->hide();
    // deleteLater is used because this code can run while the button's own released signal is
    // being delivered.
    b->deleteLater();
    swatches_[size_t(selectedCustom_)] = nullptr;
    // With no selection left, pressing delete again does nothing until another swatch is chosen.
    selectedCustom_ = -1;
    customCount_ = std::max(0, customCount_ - 1);
    ++freedSlots_;
    store();
}

void PaletteWidget::open_block(int count) {
    const QVector<uint32_t> colours = lw::readCustomColours(iniPath_);
    // Every old swatch is removed first, so the slots start empty before the file's colours are
    // laid out from slot 0.
    for (QPushButton*& b : swatches_) {
        if (b) b->deleteLater();
        b = nullptr;
    }
    // Shows at most count colours, no more than the file holds, and never fewer than zero or more
    // than the slot limit.
    const int n = std::clamp(std::min(count, int(colours.size())), 0, lw::CUSTOM_COLOUR_SLOTS);
    for (int k = 0; k < n; ++k)
        createSwatch(k, colours[k]);
    // A rebuild leaves no gaps, so slots made and present are the same count, none are freed and
    // nothing is selected.
    customCount_ = slotsCreated_ = n;
    freedSlots_ = 0;
    selectedCustom_ = -1;
}

void PaletteWidget::loadCustomColours() {
    // Asks for as many colours as the file holds, so open_block shows all of them up to the slot
    // limit.
    open_block(int(lw::readCustomColours(iniPath_).size()));
}

void PaletteWidget::store() {
    // A failed write leaves the swatches on screen; only the file is behind.
    if (!lw::writeCustomColours(iniPath_, customColours()))
        qWarning() << "palette: the custom colours stay in this session only";
}

void PaletteWidget::resetlanguage() {
    // Two lines for a long caption where the palette leaves the height.
    lw::fitCaption(customLabel_, tr("Custom Color"), paletteFont(), QRect(5, 357, 157, 38));
    lw::fitCaption(fill_, tr("Select All"), paletteFont(), QRect(30, 324, 184, 32));
}

// ---- Palette_draw_rect -----------------------------------------------------------------------

Palette_draw_rect::Palette_draw_rect(QWidget* parent) : QWidget(parent) {
    setGeometry(0, 0, 1500, 620);
    setAttribute(Qt::WA_NoSystemBackground);
    // Mouse events pass through the panel to the widgets beneath, though it is drawn over the
    // whole area.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    const QPixmap shape(lw::imagePath(QStringLiteral("Images/other_back.png")));
    if (shape.isNull()) {
        qWarning() << "Palette_draw_rect: no Images/other_back.png, the panel stays unshaped";
        return;
    }
    // The image is scaled to the panel's size before its heuristic mask is taken, so the shape
    // follows the panel's size, not the image's.
    setMask(shape.scaled(size()).createHeuristicMask());
}

void Palette_draw_rect::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(106, 106, 102), 2));
    // A nearly opaque dark fill (alpha 230) inside a 2-pixel grey rounded frame, inset by 1 so the
    // whole pen width stays inside the widget.
    p.setBrush(QColor(30, 30, 30, 230));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

#pragma once
// The colour palette: the panel from which the user takes the current colour. A field of
// 190 swatches (ColorPickView), red, green and blue sliders with number fields, twelve
// presets, the random-colour and fill-all buttons, and up to 20 custom colours that the
// user adds and removes. The palette changes nothing in the project: it announces the
// current colour (sendSelectRGB) and asks for it to be applied (sendallclicked) or for
// random colours (sendrandomcolor); the main window passes these on.
//
// The custom colours are written to their file (app/paletteini.h) every time they change,
// so nothing is lost when the program ends without closing.
//
// Palette_draw_rect is the framed background panel that several views share.
//
// GUI thread only.
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <QWidget>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;

// The swatch field: 19 hues across, 10 shades down.
class ColorPickView : public QWidget {
    Q_OBJECT
public:
    static constexpr int HUES = 19;
    static constexpr int SHADES = 10;
    static constexpr int COUNT = HUES * SHADES;
    // Hue by hue (red, pink, ... blue grey), shade 50 to 900 within each.
    static const char* const COLOURS[COUNT];
    static QColor colourAt(int hue, int shade);

    explicit ColorPickView(QWidget* parent = nullptr);
    // The swatch under a point: hue * SHADES + shade, or -1 outside the field.
    int indexAt(QPoint p) const;
    // The middle of swatch (hue, shade), for a press on it.
    QPoint centreOf(int hue, int shade) const;

signals:
    void onColorSelect(int red, int green, int blue);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class PaletteWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int PRESET_COUNT = 12;
    static const std::array<QColor, PRESET_COUNT> PRESETS;

    // iniPath: where the custom colours live (the settings' colour file by default).
    explicit PaletteWidget(QWidget* parent = nullptr, const QString& iniPath = QString());

    QColor currentColour() const { return QColor(rgb_[0], rgb_[1], rgb_[2]); }
    int customCount() const { return customCount_; }
    int slotsCreated() const { return slotsCreated_; }
    int freedSlots() const { return freedSlots_; }
    int selectedCustom() const { return selectedCustom_; }
    // The colours of the present swatches, in slot order.
    QVector<uint32_t> customColours() const;
    QString iniPath() const { return iniPath_; }

public slots:
    // While a device's LEDs are edited one by one (a device open enlarged), a chosen colour
    // is only announced, and the random button does nothing.
    void setLedEditMode(bool on) { ledEditMode_ = on; }

public:
    bool ledEditMode() const { return ledEditMode_; }
    // Off: a chosen colour is only announced, not applied to the selection (the main
    // window's colour-change switch).
    void setApplyOnPick(bool on) { applyOnPick_ = on; }
    bool applyOnPick() const { return applyOnPick_; }

    // Sets the current colour without announcing it.
    void setCurrentColour(int red, int green, int blue) { setColour(red, green, blue); }
    // Reads the file and shows its custom colours (start-up).
    void loadCustomColours();

    // The parts, for the main window's layout and for tests.
    ColorPickView* pickView() const { return pick_; }
    QSlider* slider(int component) const { return sliders_[size_t(component)]; }
    QLineEdit* field(int component) const { return fields_[size_t(component)]; }
    QPushButton* preset(int i) const { return presets_[size_t(i)]; }
    QPushButton* randomButton() const { return random_; }
    QPushButton* fillButton() const { return fill_; }
    QPushButton* insertButton() const { return insert_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* customSwatch(int slot) const; // null when the slot is empty
    QLabel* customLabel() const { return customLabel_; }
    QScrollArea* customArea() const { return customArea_; }
    static QRect previewRect() { return QRect(175, 170, 40, 40); }

signals:
    void sendSelectRGB(int red, int green, int blue);
    void sendSliderRGB(int red, int green, int blue);
    void send_bright_value(int value);
    void sendallclicked();
    void send_rotate(int direction);
    void send_cycle_color();
    void send_uncycle_color();
    void send_window_size();
    void send_new_motion();
    void focussed(bool on);
    void sendrandomcolor();

public slots:
    void slot_selectColorBlock(); // a preset button or the random button
    void rsliderValue();          // a slider was released
    void gsliderValue();
    void bsliderValue();
    void setrtxt(int value); // a slider moved: its field and the colour follow
    void setgtxt(int value);
    void setbtxt(int value);
    void send_input(); // Return in a number field
    void receive_RGB(int red, int green, int blue);
    void receive_key(int slot, int button); // a custom swatch pressed
    void send_insert_block();
    void send_delete_block(bool pressed, bool released);
    void open_block(int count);
    void resetlanguage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setColour(int red, int green, int blue); // the colour, sliders and fields, quietly
    void choose(int red, int green, int blue);    // setColour, then announce and apply
    void sliderMoved(int component, int value);
    void sliderReleased();
    void createSwatch(int slot, uint32_t colour);
    void store();
    QPushButton* imageButton(const char* name, const QString& image, const QString& hover,
                             const QString& pressed, const QRect& geometry, QWidget* parent);

    QString iniPath_;
    QPixmap background_;
    int rgb_[3] = {0, 0, 0};
    bool ledEditMode_ = false;
    bool applyOnPick_ = true;

    ColorPickView* pick_ = nullptr;
    std::array<QSlider*, 3> sliders_{};
    std::array<QLineEdit*, 3> fields_{};
    std::array<QLabel*, 3> letters_{};
    std::array<QPushButton*, PRESET_COUNT> presets_{};
    QPushButton* random_ = nullptr;
    QPushButton* fill_ = nullptr;
    QLabel* customLabel_ = nullptr;
    QPushButton* insert_ = nullptr;
    QPushButton* delete_ = nullptr;
    QScrollArea* customArea_ = nullptr;
    QWidget* customInner_ = nullptr;

    // Custom colours: a swatch per present slot; the colour a slot had stays after it
    // was emptied (slots 20..39 are never used).
    std::array<QPushButton*, 20> swatches_{};
    std::array<uint32_t, 40> slotColours_{};
    int customCount_ = 0;
    int slotsCreated_ = 0;
    int freedSlots_ = 0;
    int selectedCustom_ = -1;
};

// A framed panel, shaped by "Images/other_back.png", that views place behind their content.
class Palette_draw_rect : public QWidget {
    Q_OBJECT
public:
    explicit Palette_draw_rect(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

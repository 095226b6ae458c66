#pragma once
// The small windows around the editor: the title strip, the save question, the lost-
// controller notice, the settings and help views, the loading view and the name editor.
// All live on the GUI thread, are created hidden by the main window and talk to it only
// through signals.
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class QCheckBox;
class QSpinBox;
class QLabel;
class QProgressBar;
class QTimer;

namespace lw {
// Style sheets shared by the dialogs and the tool panel: one definition each.
extern const char* const STYLE_PANEL_BUTTON;  // tool panel, settings (hover 150,0,0)
extern const char* const STYLE_DIALOG_BUTTON; // save question, lost controller
extern const char* const STYLE_SETTING_BUTTON;
extern const char* const STYLE_SETTING_CHOSEN;
// Font for the shell's texts: "Arial" (a metric-compatible face here), light, at the
// smaller or larger of a pair of point sizes depending on the screen scale.
QFont shellFont(int smallSize, int largeSize);
} // namespace lw

class main_menu : public QWidget {
    Q_OBJECT
public:
    explicit main_menu(QWidget* parent = nullptr);
    void placeButtons(int width); // buttons at width-30, -55, -80
signals:
    void clicked();
    void click_min();
    void click_set();

private:
    QLabel* logo_;
    QPushButton* close_;
    QPushButton* min_;
    QPushButton* set_;
};

// A 300 x 150 frameless question with buttons whose object names are answer codes.
class AnswerDialog : public QWidget {
    Q_OBJECT
public:
    AnswerDialog(QWidget* parent = nullptr);
    QPushButton* button(int code) const;
signals:
    void send_btn_message(int code);
public slots:
    void select_btn();

protected:
    QPushButton* addButton(int code, int x);
    // The question and the answers' captions (answer codes 1, 2, ...), by the caption rule.
    void setTexts(const QString& question, const QStringList& answers);
    QLabel* text_;
};

class messagecloseapp : public AnswerDialog {
    Q_OBJECT
public:
    explicit messagecloseapp(QWidget* parent = nullptr);
    void retranslate();
};

class devicechange_view : public AnswerDialog {
    Q_OBJECT
public:
    explicit devicechange_view(QWidget* parent = nullptr);
    void retranslate();
};

class setting_view : public QWidget {
    Q_OBJECT
public:
    explicit setting_view(QWidget* parent = nullptr);
    // Restyles and relabels the buttons without writing the settings file.
    void setLanguage(int index);
    int language() const { return language_; }
    QPushButton* languageButton(int i) const { return languages_[i]; }
    QPushButton* autoUpdateButton() const { return autoUpdate_; }
    // "Send usage report": off unless the user switches it on; kept in "/UsageReport".
    QCheckBox* usageReportBox() const { return usageReport_; }
    // "Audio offset (ms)": -500 ... 500, kept in "/AudioOffsetMs"; shifts the song against
    // the lights.
    QSpinBox* audioOffsetBox() const { return audioOffset_; }
    // "Lighting server for other programs": off unless the user switches it on; kept in
    // "/SdkServer".
    QCheckBox* sdkServerBox() const { return sdkServer_; }
signals:
    void send_languagenum(int index);
    void send_audio_offset(int ms);
    void sdkServerToggled(bool on);
public slots:
    void slot_selectColorBlock();
    void update_status();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void restyle();
    QPushButton* languages_[11];
    QPushButton* autoUpdate_;
    QCheckBox* usageReport_;
    QLabel* audioOffsetText_;
    QSpinBox* audioOffset_;
    QCheckBox* sdkServer_;
    int language_ = 0;
};

class help_view : public QWidget {
    Q_OBJECT
public:
    explicit help_view(QWidget* parent = nullptr);
    void retranslate();
signals:
    void send_close_help_view();
public slots:
    void slotMenu_help();

private:
    QLabel* lines_[8];
    QLabel* licence_;
    QPushButton* close_;
};

class Loading_View : public QWidget {
    Q_OBJECT
public:
    explicit Loading_View(QWidget* parent = nullptr);
    void isStartLoading(bool start);
    // The "Cancel" button, offered while a project file is opened; it hides with the view.
    void setCancellable(bool on);
    QPushButton* cancelButton() const { return cancel_; }
    void retranslate();
    int angle() const { return angle_; }
    int value() const;
    bool spinning() const;
    QWidget* warningPanel() const { return warning_; }
public slots:
    void rotate();
    void slot_CloseApp();
    void set_value(float amount);

signals:
    void cancel_requested();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QTimer* timer_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QWidget* warning_;
    QLabel* warningText_;
    QPushButton* ok_;
    int angle_ = 0;
};

class Text_Lineedit : public QLineEdit {
    Q_OBJECT
public:
    explicit Text_Lineedit(QWidget* parent = nullptr);
signals:
    void focussed(bool in);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

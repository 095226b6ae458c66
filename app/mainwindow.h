#pragma once
// The editor window: its own title strip, the tool panel on the left, the layout canvas,
// the palette area, the device-name list, the ruler and the timeline; it owns the project
// worker and the small windows. Everything here runs on the GUI thread; the project worker
// talks to it only through queued signals.
#include "audio/songloader.h"
#include "project/dataprocessing.h"
#include "app/startup.h"
#include "app/windowrules.h"
#include "platform/joinedthread.h"

#include <QMainWindow>
#include <QPixmap>
#include <QThread>
#include <QTranslator>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class main_menu;
class messagecloseapp;
class devicechange_view;
class setting_view;
class help_view;
class Loading_View;
class TimeBar;
class Time;
class Controller_view;
class PaletteWidget;
class WaveformStrip;
namespace lw {
class SongPlayer;
class time_device_name;
}
namespace lw {
class DataProcessing;
class EditorKeys;
class DeviceCanvas;
class HotplugMonitor;
class HotplugHandler;
class CompanionLink;
class UsageReport;
class NetworkLighting;
} // namespace lw

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // For tests and the views built later.
    QWidget* deviceArea() const { return deviceArea_; }
    QScrollArea* canvasArea() const { return canvasArea_; }
    QScrollArea* timelineArea() const { return timelineArea_; }
    QScrollArea* rulerArea() const { return rulerArea_; }
    QScrollArea* nameArea() const { return nameArea_; }
    main_menu* titleStrip() const { return menu_; }
    messagecloseapp* saveQuestion() const { return question_; }
    devicechange_view* lostControllerNotice() const { return lostController_; }
    Loading_View* loadingView() const { return loading_; }
    setting_view* settingsView() const { return settings_; }
    help_view* helpView() const { return help_; }
    QComboBox* blockTimeBox() const { return blocktime_; }
    QPushButton* playButton() const { return btn_play_; }
    const lw::QuitFlow& quitFlow() const { return quit_; }
    int languageIndex() const { return language_; }
    QString loadedLanguageFile() const { return loadedLanguageFile_; }
    int lastWidth() const { return lastWidth_; }
    TimeBar* timeBar() const { return timebar_; }
    Time* ruler() const { return ruler_; }
    lw::time_device_name* deviceNames() const { return names_; }
    bool playButtonOn() const { return playButtonOn_; }
    Controller_view* controllerView() const { return controllerView_; }
    lw::NetworkLighting* networkLighting() const { return network_; }
    lw::DeviceCanvas* canvas() const { return canvas_; }
    PaletteWidget* palette() const { return palette_; }
    lw::CompanionLink* companion() const { return companion_; }
    // The brush colour for painting LEDs (the palette's current colour).
    void setBrush(int red, int green, int blue);
    // Clears every block from the timeline ("Delete_Data...").
    void deletedata();
    int lastHeight() const { return lastHeight_; }
    // The file commands without their dialogs (tests, and the dialogs' answers).
    void saveTo(const QString& path);
    void openFrom(const QString& path);
    // The music track: the song under the show, its waveform strip and its player.
    void loadSong(const QString& path);
    void removeSong();
    const lw::SongPtr& song() const { return song_; }
    WaveformStrip* waveform() const { return wave_; }
    QWidget* songPanel() const { return songPanel_; }
    lw::SongPlayer* songPlayer() const { return player_; }
    // Asks the user for a file (title, filter, save or open). Tests replace it; by default
    // it is the platform's file dialog in the project folder.
    using FileChooser = std::function<QString(const QString& title, const QString& filter, bool save)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

signals:
    void sendstart();
    void sendstop();
    void sendsave();
    void sendfast();
    void saveScript();
    void openScript();
    void send_save(QString path);
    void send_open(QString path);
    void send_music(QString path);
    void send_open_blockcolor(int row);
    void sendNotificationSyncEvent(QString command);
    void send_resetlanguage();
    void send_API();
    void sent_Administrator();
    // The window closes or goes back to the controller set-up (the views built later
    // listen for these).
    void returnToSetup();

public slots:
    // The set-up was confirmed: one container and one timeline row per device.
    void view_off();
    void message_dialog();
    void closeandexport(int code);
    void close_window();
    void slotMenu_New();
    void slotMenu_help();
    void showsettingview();
    void chnage_language(int index);
    void change_window_size(QPoint p);
    void change_timebar_size(int direction, int scale);
    void start_view();
    void stop_view();
    void select_btn();
    void send_block_value(int index);
    void change_startimg();
    void slotMenu_Open();
    void slotMenu_Save();
    void slotMenu_music();
    void save_failed(QString message);
    void open_failed(QString message);
    // The palette's requests: random colours, or its colour over the selected device.
    void receive_randomcolor();
    void receive_allclicked();
    // The whole file was read: the show is cleared and the load applied.
    void take_loaded();
    void project_loaded(const lw::ProjectLoadPtr& load);
    // The loading view's "Cancel" during an open.
    void cancel_open();
    // The song was decoded, or could not be.
    void song_loaded(lw::SongPtr song, lw::PeakTablePtr peaks, QString note);
    void song_failed(QString message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void init_view();
    void initToolPanel();
    void initPalette();
    void showSetupPage();
    void applyPanelTexts();
    void perform(lw::QuitFlow::Action action);
    void togglePlay();
    // The companion programs: the release message at start, the hand-off before playing.
    void send_synccommand();
    void notification_CHROMALUX_Sync();
    void stopPlayback();
    void set_timebarx(int x);
    void showProblem(const QString& title, const QString& message);
    QPushButton* panelButton(const char* name, const QRect& geometry);
    void setButtonImage(QPushButton* button, const QString& image);
    void setPlayImage(const QString& image);
    void initSong();
    void placeTracks(); // the waveform strip pushes the tracks down while a song is loaded
    void applyAudioOffset();

    lw::TitlePressCounter titlePresses_;
    lw::QuitFlow quit_;
    QTranslator translator_;
    int language_ = 0;
    QString loadedLanguageFile_;

    lw::DataProcessing* data_ = nullptr;
    lw::JoinedThread dataThread_;
    quint64 opensAsked_ = 0;     // opens sent to the project worker, counted from 1
    quint64 opensCancelled_ = 0; // every open up to this one was cancelled

    main_menu* menu_ = nullptr;
    TimeBar* timebar_ = nullptr;
    lw::NetworkLighting* network_ = nullptr;
    Time* ruler_ = nullptr;
    lw::time_device_name* names_ = nullptr;
    std::unique_ptr<lw::EditorKeys> keys_;
    Controller_view* controllerView_ = nullptr;
    lw::DeviceCanvas* canvas_ = nullptr;
    lw::HotplugMonitor* hotplug_ = nullptr;
    lw::HotplugHandler* hotplugHandler_ = nullptr;
    lw::CompanionLink* companion_ = nullptr;
    lw::UsageReport* usage_ = nullptr;
    QScrollArea* canvasArea_ = nullptr;
    QWidget* deviceArea_ = nullptr;
    QWidget* paletteArea_ = nullptr;
    QScrollArea* nameArea_ = nullptr;
    QScrollArea* rulerArea_ = nullptr;
    QScrollArea* timelineArea_ = nullptr;
    QWidget* playGroup_ = nullptr;
    QComboBox* blocktime_ = nullptr;
    QPushButton* btn_play_ = nullptr;
    QLabel* templateText_ = nullptr;
    QLabel* featuresText_ = nullptr;
    QLabel* timelineText_ = nullptr;
    QList<QLabel*> effectLabels_;   // under the template buttons
    QList<QLabel*> functionLabels_; // under the function buttons
    PaletteWidget* palette_ = nullptr;
    QLabel* colourChangeText_ = nullptr; // beside function button 7

    messagecloseapp* question_ = nullptr;
    devicechange_view* lostController_ = nullptr;
    setting_view* settings_ = nullptr;
    help_view* help_ = nullptr;
    Loading_View* loading_ = nullptr;

    bool dragging_ = false;
    bool resizeRight_ = false;
    bool resizeBottom_ = false;
    QPoint pressPos_;
    QPoint windowPosAtPress_;
    int lastWidth_ = lw::WINDOW_START_WIDTH;
    int lastHeight_ = lw::WINDOW_START_HEIGHT;
    bool playButtonOn_ = false;
    bool saveRunning_ = false;
    bool closing_ = false;
    QPixmap background_;
    FileChooser chooseFile_;

    lw::SongLoader* songLoader_ = nullptr; // on songThread_
    std::mutex loadedLock_;                 // guards loaded_: filled on the project thread, taken here
    std::deque<lw::ProjectLoadPtr> loaded_;
    QThread songThread_;
    lw::SongPlayer* player_ = nullptr;
    lw::SongPtr song_;
    int songOffsetMs_ = 0;   // the show's own offset of its song (the project file's offset_ms)
    int pendingOffsetMs_ = 0; // for the song being loaded
    bool songLoading_ = false;
    int songPercent_ = 0;
    QScrollArea* waveArea_ = nullptr;
    WaveformStrip* wave_ = nullptr;
    QWidget* songPanel_ = nullptr;
    QLabel* songName_ = nullptr;
};

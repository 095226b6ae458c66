#pragma once
// The application controller: prepares the settings folder and the first-run keys, starts
// debug logging, creates and shows the main window. Lives on the GUI thread; derives from
// QThread but is used as a plain object and never started.
#include "app/startup.h"

#include <QThread>

class AutoUpdate;
class MainWindow;

class VKRGBLightPlayer : public QThread {
    Q_OBJECT
public:
    explicit VKRGBLightPlayer(QObject* parent = nullptr);
    ~VKRGBLightPlayer() override;

    bool firstInstalled = false;
    bool debugMode = false;
    MainWindow* mainWindow() const { return window_; }
    QString installationId() const { return installationId_; }
    AutoUpdate* autoUpdate() const { return update_; }

public slots:
    void openDebugmode();

private:
    // The online update check (off unless a server is configured) and the installation
    // identifier.
    void startUpdateCheck();

    MainWindow* window_ = nullptr; // created here, never destroyed by us (lives for the run)
    QString installationId_;
    AutoUpdate* update_ = nullptr; // the note dialog, a window of its own; lives for the run
};

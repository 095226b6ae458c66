#pragma once
// The application controller: prepares the settings folder and the first-run keys, starts
// debug logging, creates and shows the main window. Lives on the GUI thread; derives from
// QThread but is used as a plain object and never started.
#include "app/startup.h"

#include <QThread>

class MainWindow;

class VKRGBLightPlayer : public QThread {
    Q_OBJECT
public:
    explicit VKRGBLightPlayer(QObject* parent = nullptr);

    bool firstInstalled = false;
    bool debugMode = false;
    MainWindow* mainWindow() const { return window_; }
    QString installationId() const { return installationId_; }

public slots:
    void openDebugmode();

private:
    // The online update check starts here; it returns the installation identifier used
    // by the usage report. Until that service exists the identifier stays empty.
    void startUpdateCheck();

    MainWindow* window_ = nullptr; // created here, never destroyed by us (lives for the run)
    QString installationId_;
};

#pragma once
// Process-wide values of the shell, set once during start-up and read everywhere.
// Written by the GUI thread before any worker thread starts; read-only afterwards.
#include <QString>

class QSettings;

namespace lw {

extern double dpiScale;          // logical dots per inch of the primary screen / 96
// The smallest text the window draws, in pixels at scale 1 (times dpiScale on other screens).
constexpr int MIN_CAPTION_PIXELS = 11;
extern const char* const appVersion; // "1.0.4"
extern const char* const appCode;    // "Mj403"
extern bool isStartAutoUpdate;   // true at start; the settings dialog may flip it
extern bool savedOnce;           // a save ran during this run (the closing question)

struct AppPaths {
    QString languageDir;   // the folder of "Images/" and "Language/" + "/" (dataDir)
    QString settingsDir;   // the user-scope INI folder of "Vk/Lumaweave/" / "application"
    QString colourIniPath; // settingsDir + "/Customizationcolor.ini"
    QString boxIniPath;    // settingsDir + "/BoxInformatin.ini"
    QString fanIniPath;    // settingsDir + "/Fanpositionini.ini"
    QString logPath;       // settingsDir + "/Lumaweave_Log.txt"
    QString documentsDir;  // the Documents folder + "/Lumaweave" (project files)
};
// The folder of the pictures and translations, with a final "/": the executable's own
// when it holds "Images/" (a build folder), else share/lumaweave beside its bin/ folder
// when that holds them (an installed program), else the executable's own.
QString dataDir(const QString& applicationDir);
// Computes every path from the platform's settings location (XDG_CONFIG_HOME on Linux).
AppPaths computeAppPaths(const QString& applicationDir);
// Puts the settings folder and the three settings files in settingsDir.
void placeSettingsIn(AppPaths& paths, const QString& settingsDir);
// Sets the paths of a run whose settings and documents live in dir (tests, benchmarks), with
// the program's own files (pictures, translations) found from applicationDir, and returns them.
AppPaths useAppFilesIn(const QString& applicationDir, const QString& dir);
// The paths in force for this process (computed by start-up; computed on first use otherwise).
const AppPaths& appPaths();
// A picture beside the executable, e.g. imagePath("Images/logo.png").
QString imagePath(const QString& relative);
void setAppPaths(const AppPaths& paths);

// Window title, also the name of the single-instance lock and local socket.
extern const char* const INSTANCE_NAME; // "VE RED Ivevor"
constexpr int MSG_HANDOVER = 0x8101;

// Reads an integer INI key; a value that is absent gives def silently, one that is not an
// integer or lies outside min..max gives def with a log line.
int readIniInt(QSettings& ini, const QString& key, int min, int max, int def);

} // namespace lw

/*
 * Holds the shell's process-wide values and works out where its files live. dataDir finds the
 * pictures and translations, and computeAppPaths builds the settings, log and documents paths from
 * the platform's user-scope INI location. appPaths serves one stored copy, which setAppPaths or
 * useAppFilesIn may replace. If no setter ran before the first call, that call fills the store
 * from the current directory. readIniInt reads bounded integers from an INI file.
 */
#include "core/appglobals.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace lw {

double dpiScale = 1.0;
const char* const appVersion = "1.0.4";
const char* const appCode = "Mj403";
bool isStartAutoUpdate = true;
bool savedOnce = false;
const char* const INSTANCE_NAME = "VE RED Ivevor";

#ifndef LW_DATA_FROM_BIN
#define LW_DATA_FROM_BIN "../share/lumaweave"
#endif

QString dataDir(const QString& applicationDir) {
    // Beside the executable in a build folder; under share/lumaweave once installed.
    if (QFileInfo(applicationDir + "/Images").isDir()) return applicationDir + "/";
    const QString installed = QDir::cleanPath(applicationDir + "/" + QLatin1String(LW_DATA_FROM_BIN));
    if (QFileInfo(installed + "/Images").isDir()) return installed + "/";
    return applicationDir + "/";
}

void placeSettingsIn(AppPaths& p, const QString& settingsDir) {
    p.settingsDir = settingsDir;
    p.colourIniPath = settingsDir + "/Customizationcolor.ini";
    p.boxIniPath = settingsDir + "/BoxInformatin.ini";
    p.fanIniPath = settingsDir + "/Fanpositionini.ini";
}

// Starts from the normal paths, so languageDir and logPath still come from applicationDir and the
// platform. Only the settings files and documents move into dir, and the result is stored before
// it is returned.
AppPaths useAppFilesIn(const QString& applicationDir, const QString& dir) {
    AppPaths p = computeAppPaths(applicationDir);
    placeSettingsIn(p, dir);
    p.documentsDir = dir + "/Documents";
    setAppPaths(p);
    return p;
}

AppPaths computeAppPaths(const QString& applicationDir) {
    AppPaths p;
    p.languageDir = dataDir(applicationDir);
    // Only the folder of this settings file is used; nothing is read from it here.
    const QSettings user(QSettings::IniFormat, QSettings::UserScope, "Vk/Lumaweave/", "application");
    placeSettingsIn(p, QFileInfo(user.fileName()).absolutePath());
    // The log's folder is derived from organisation "Vk" + "/Lumaweave": the same folder.
    const QSettings vk(QSettings::IniFormat, QSettings::UserScope, "Vk", "application");
    p.logPath = QFileInfo(vk.fileName()).absolutePath() + "/Lumaweave/Lumaweave_Log.txt";
    p.documentsDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Lumaweave";
    return p;
}

static AppPaths& pathsStore() {
    static AppPaths paths;
    return paths;
}
static bool pathsSet = false;

const AppPaths& appPaths() {
    if (!pathsSet) {
        // Falls back to the working directory, not the executable's, when start-up set no paths.
        pathsStore() = computeAppPaths(QDir::currentPath());
        pathsSet = true;
    }
    return pathsStore();
}

QString imagePath(const QString& relative) { return appPaths().languageDir + relative; }

void setAppPaths(const AppPaths& paths) {
    pathsStore() = paths;
    pathsSet = true;
}

int readIniInt(QSettings& ini, const QString& key, int min, int max, int def) {
    const QVariant v = ini.value(key);
    // An absent key is the silent case; the warning below is only for present values.
    if (!v.isValid()) return def;
    bool ok = false;
    // Trimming accepts text like " 42 ", but "4.5" fails toInt and gives def.
    const int value = v.toString().trimmed().toInt(&ok);
    if (!ok || value < min || value > max) {
        qWarning().noquote() << "settings:" << key << "=" << v.toString() << "in" << ini.fileName()
                             << "is not an integer in" << min << ".." << max << "- using" << def;
        return def;
    }
    return value;
}

} // namespace lw

/*
 * Does the start-up work that needs no window: the first-run keys and the debug flag in the fan
 * INI file, the saved language index, and the title-strip press counter. It also defines the table
 * of translation files and caption keys, indexed by language.
 */
#include "app/startup.h"

#include <QDebug>
#include <QDir>
#include <QSettings>

namespace lw {

// The order here is the meaning of the stored "/Language" index. QT_TRANSLATE_NOOP only marks the
// captions for extraction; they are translated where they are shown.
const LanguageInfo LANGUAGES[LANGUAGE_COUNT] = {
    {"Language/en.qm", QT_TRANSLATE_NOOP("setting_view", "en")}, {"Language/tc.qm", QT_TRANSLATE_NOOP("setting_view", "tc")}, {"Language/cn.qm", QT_TRANSLATE_NOOP("setting_view", "cn")}, {"Language/ja.qm", QT_TRANSLATE_NOOP("setting_view", "jp")},
    {"Language/ko.qm", QT_TRANSLATE_NOOP("setting_view", "kr")}, {"Language/ru.qm", QT_TRANSLATE_NOOP("setting_view", "ru")}, {"Language/fr.qm", QT_TRANSLATE_NOOP("setting_view", "fr")}, {"Language/de.qm", QT_TRANSLATE_NOOP("setting_view", "de")},
    {"Language/es.qm", QT_TRANSLATE_NOOP("setting_view", "sp")}, {"Language/it.qm", QT_TRANSLATE_NOOP("setting_view", "it")}, {"Language/th.qm", QT_TRANSLATE_NOOP("setting_view", "tl")},
};

StartupState prepareSettings(const AppPaths& paths) {
    StartupState state;
    // The folder is created first so that QSettings can write the INI file into it on the first
    // run.
    QDir().mkpath(paths.settingsDir);
    QSettings ini(paths.fanIniPath, QSettings::IniFormat);
    if (readIniInt(ini, "/FirstAPPinstall", 0, 1, 0) == 0) {
        qDebug() << "fist_install";
        ini.setValue("/FirstAPPinstall", 1);
        ini.setValue("/Debugmode", 0);
        ini.sync();
        if (ini.status() != QSettings::NoError)
            qWarning().noquote() << "settings: could not write" << paths.fanIniPath;
        state.firstInstalled = true;
    }
    // Read after the first-run write, so a fresh install starts with debug mode off.
    state.debugMode = readIniInt(ini, "/Debugmode", 0, 1, 0) == 1;
    if (state.debugMode) qDebug() << "Debug_Log_";
    return state;
}

int readLanguageIndex(const AppPaths& paths) {
    QSettings ini(paths.fanIniPath, QSettings::IniFormat);
    return readIniInt(ini, "/Language", 0, LANGUAGE_COUNT - 1, 0);
}

bool TitlePressCounter::press(int x, int y) {
    if (y >= 30 || x >= 1200 || x >= 143) return false;
    // The count keeps rising past ADMIN_PRESSES, so every later press in the strip also returns
    // true.
    ++count_;
    return count_ >= ADMIN_PRESSES;
}

} // namespace lw

#include "app/startup.h"

#include <QDebug>
#include <QDir>
#include <QSettings>

namespace lw {

const LanguageInfo LANGUAGES[LANGUAGE_COUNT] = {
    {"Language/en.qm", "en"}, {"Language/tc.qm", "tc"}, {"Language/cn.qm", "cn"}, {"Language/ja.qm", "jp"},
    {"Language/ko.qm", "kr"}, {"Language/ru.qm", "ru"}, {"Language/fr.qm", "fr"}, {"Language/de.qm", "de"},
    {"Language/es.qm", "sp"}, {"Language/it.qm", "it"}, {"Language/th.qm", "tl"},
};

StartupState prepareSettings(const AppPaths& paths) {
    StartupState state;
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
    ++count_;
    return count_ >= ADMIN_PRESSES;
}

} // namespace lw

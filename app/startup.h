#pragma once
// The start-up steps that need no window: the first-run keys, debug mode, the title-strip
// press counter that switches debug mode on.
#include "core/appglobals.h"

namespace lw {

struct StartupState {
    bool firstInstalled = false; // this run was the first (the keys were written)
    bool debugMode = false;      // "/Debugmode" asks for the log file
};

// Reads "/FirstAPPinstall" and "/Debugmode" from fanIniPath; on the first run writes
// "/FirstAPPinstall" = 1 and "/Debugmode" = 0. An unwritable folder is logged, not fatal.
StartupState prepareSettings(const AppPaths& paths);

// "/Language" of fanIniPath, 0..10; anything else reads as 0 (English) with a log line.
int readLanguageIndex(const AppPaths& paths);
constexpr int LANGUAGE_COUNT = 11;
// The languages by index: translation file (beside the executable) and the key of the
// settings button's caption.
struct LanguageInfo {
    const char* file;
    const char* captionKey;
};
extern const LanguageInfo LANGUAGES[LANGUAGE_COUNT];

// Presses in the title strip (y < 30, x < 1200) left of x = 143 count up; every such press
// once the count has reached ADMIN_PRESSES asks for debug mode. Never reset.
class TitlePressCounter {
public:
    static constexpr int ADMIN_PRESSES = 5;
    // True when this press should emit sent_Administrator().
    bool press(int x, int y);
    int count() const { return count_; }

private:
    int count_ = 0;
};

} // namespace lw

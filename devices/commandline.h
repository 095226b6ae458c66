#pragma once
// The program's command line. It is read before the application object exists, so that
// "--help", "--version" and a refused option answer without a display and open no window.
// Plain values only: called once on the main thread at the very start.
#include <QString>
#include <QStringList>

namespace lw {

// What the command line asks for.
struct StartOptions {
    bool exit = false;  // answer and end (help, version, a refused option) instead of starting
    int exitCode = 0;   // 0 for help and version, EXIT_USAGE for a refused command line
    QString out;        // text for the standard output (help, version)
    QString error;      // text for the standard error (what was refused, and where to look)
    QString virtualRig; // the rig asked for ("default" or a list), null when none is
};

constexpr int EXIT_USAGE = 2;

// Reads args (the program's name first). Qt's own options for the display and the style
// ("-platform offscreen", "-style fusion", ...) are let through for the application object.
StartOptions parseCommandLine(const QStringList& args);

// The arguments as the system gave them, before the application object exists.
QStringList rawArguments(int argc, char** argv);

} // namespace lw

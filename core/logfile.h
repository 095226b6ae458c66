#pragma once
// The debug log: once debug mode is on, every message of the process is appended to
// "Lumaweave_Log.txt" as one line. Any thread may log; a process-wide mutex serialises
// whole lines and the file is opened and closed per line.
#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace lw {

// "【time】label message File:(file) Line:(line)".
QString formatLogLine(QtMsgType type, const char* file, int line, const QString& message,
                      const QDateTime& when);
// Installs the message handler writing to path (the handler stays until the process ends).
void installLogHandler(const QString& path);
// Debug mode on: "DebugLogout", the handler, the four banner lines. Idempotent.
void switchDebugModeOn(const QString& logPath);
bool debugModeIsOn();

// The console of a normal run: warnings and errors a user must see reach the standard error,
// debug and info lines (the diagnostics of debug mode) do not. Installed by the program's
// entry before anything logs; switching debug mode on replaces it with the log file's
// handler, which still passes warnings and errors on to the console.
void installConsoleHandler();
// True for the kinds of message that reach the console.
bool reachesConsole(QtMsgType type);

} // namespace lw

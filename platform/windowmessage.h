#pragma once
// Window messages between our processes and the programs we talk to: a program that
// takes messages listens on a local socket named after its window title, in the per-user
// runtime folder; a message is three 32-bit integers (code, wParam, lParam).
#include <QString>

namespace lw {

// The per-user folder of the sockets and locks.
QString runtimeDir();
QString windowSocketPath(const QString& windowTitle);
// True when a program with that window title listens.
bool windowExists(const QString& windowTitle, int timeoutMs = 300);
// Sends one message; false when nobody listens.
bool sendWindowMessage(const QString& windowTitle, int code, int wParam, int lParam, int timeoutMs = 1000);

} // namespace lw

#pragma once
// Checks on paths the program trusts, made before the path is used:
//  * a private folder (the runtime folder with the single-instance lock and the window
//    sockets) must be a real folder, not a link, owned by the user, mode 0700;
//  * a file loaded as code (a lighting-service plugin) must be a regular file owned by the
//    user or root and not writable by group or others, and so must the folder that holds it.
// Each returns why the path is refused, or an empty string when it may be used. The user is
// passed in (normally the effective uid), so the checks can be tried against another one.
// Any thread.
#include <QString>

namespace lw {

// The effective uid of this process.
uint currentUser();

QString privateFolderProblem(const QString& path, uint user);

// The path is resolved first (links followed); canonical receives the file that was
// checked, which is the one to load.
QString codeFileProblem(const QString& path, uint user, QString* canonical = nullptr);

} // namespace lw

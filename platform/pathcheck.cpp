/*
 * Vets paths before the program relies on them and returns a reason for refusal, or an empty
 * string when the path passes. privateFolderProblem checks the path itself without following a
 * link. codeFileProblem first resolves links, then checks the resolved file and the folder that
 * holds it, both through sharedWriteProblem. Only on full success does it report the resolved path
 * back to the caller.
 */
#include "platform/pathcheck.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace lw {

namespace {

// Keeps only the permission, setuid, setgid and sticky bits and prints them as four octal digits,
// so st_mode 0100644 gives "0644".
QString modeText(mode_t mode) {
    return QStringLiteral("%1").arg(uint(mode & 07777), 4, 8, QLatin1Char('0'));
}

// Owned by the user (or root, where root is allowed) and not writable by group or others.
QString sharedWriteProblem(const char* what, const QString& path, const struct stat& st, uint user) {
    // Root counts as an owner here, so a file installed by the system passes while one owned by
    // another user does not.
    if (st.st_uid != user && st.st_uid != 0)
        return QStringLiteral("%1 %2 belongs to uid %3, not to uid %4 or root")
            .arg(QLatin1String(what), path)
            .arg(st.st_uid)
            .arg(user);
    // Any group or other write bit refuses, so mode 0664 or 0757 fails even for a file the user
    // owns.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("%1 %2 is writable by group or others (mode %3)")
            .arg(QLatin1String(what), path, modeText(st.st_mode));
    return QString();
}

} // namespace

uint currentUser() {
    return uint(geteuid());
}

QString privateFolderProblem(const QString& path, uint user) {
    if (path.isEmpty()) return QStringLiteral("no folder given");
    struct stat st {};
    // lstat does not follow links, so a link at the path is seen as a link and refused below
    // instead of being checked as its target.
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    if (S_ISLNK(st.st_mode)) return QStringLiteral("%1 is a link, not a folder").arg(path);
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 is not a folder").arg(path);
    if (st.st_uid != user)
        return QStringLiteral("%1 belongs to uid %2, not to uid %3").arg(path).arg(st.st_uid).arg(user);
    // The mode must be exactly 0700: 0750, 0500 or 0700 with a sticky bit are all refused.
    if ((st.st_mode & 07777) != 0700)
        return QStringLiteral("%1 has mode %2, not 0700").arg(path, modeText(st.st_mode));
    return QString();
}

QString codeFileProblem(const QString& path, uint user, QString* canonical) {
    // Cleared first so that the caller gets an empty path on every refusal.
    if (canonical) canonical->clear();
    char resolved[PATH_MAX];
    // realpath follows every link and removes dot segments; on failure its errno gives the reason.
    if (!realpath(QFile::encodeName(path).constData(), resolved))
        return QStringLiteral("cannot be loaded: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    const QString file = QFile::decodeName(resolved);
    struct stat st {};
    if (stat(resolved, &st) != 0)
        return QStringLiteral("cannot be loaded: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    if (!S_ISREG(st.st_mode)) return QStringLiteral("%1 is not a regular file").arg(file);
    QString problem = sharedWriteProblem("the file", file, st, user);
    if (!problem.isEmpty()) return problem;
    // For "/opt/x/lib.so" the slash is at 6 and the folder is "/opt/x"; for "/lib.so" the slash is
    // at 0 and the folder is "/".
    const int slash = file.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash > 0 ? file.left(slash) : QStringLiteral("/");
    if (stat(QFile::encodeName(folder).constData(), &st) != 0)
        return QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(strerror(errno)));
    problem = sharedWriteProblem("its folder", folder, st, user);
    if (!problem.isEmpty()) return problem;
    // Set only after the file and its folder both pass.
    if (canonical) *canonical = file;
    return QString();
}

} // namespace lw

/*
 * Runs one shell command against the player over the bus and turns the outcome into an exit
 * status. The command name is checked first, then its argument count. status reads every property
 * in one call and prints them; open, seek, play and stop each become one method call through
 * callPlayer. Bad input ends in usage (exit 2) and a failed reply in failed (exit 1).
 */
#include "player/playerctl.h"

#include "platform/playerbus.h"

#include <QFileInfo>
#include <QTextStream>

#include <cmath>

namespace lw {

namespace {

const char* const USAGE = "usage: lumaweave-player --ctl open FILE | play | stop | seek SECONDS | status\n";

int usage(QTextStream& err, const QString& why = QString()) {
    if (!why.isEmpty()) err << "lumaweave-player: " << why << "\n";
    err << USAGE;
    return CTL_USAGE;
}

// A missing player is told apart from an error reply. The first adds the reply's message in
// parentheses only when there is one; the second names the D-Bus error after the message.
int failed(QTextStream& err, const PlayerReply& r) {
    if (r.noPlayer)
        err << "lumaweave-player: no player is running"
            << (r.message.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(r.message)) << "\n";
    else
        err << "lumaweave-player: " << r.message << " [" << r.errorName << "]\n";
    return CTL_FAILED;
}

} // namespace

int runPlayerCtl(const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    if (args.isEmpty()) return usage(err, QStringLiteral("--ctl needs a command"));
    const QString command = args.first();
    // open and seek need two entries, the command and its argument: "seek 12.5" has size 2, while
    // a bare "seek" has 1 and is refused below.
    const int wanted = command == QLatin1String("open") || command == QLatin1String("seek") ? 2 : 1;
    if (command != QLatin1String("open") && command != QLatin1String("play") && command != QLatin1String("stop") &&
        command != QLatin1String("seek") && command != QLatin1String("status"))
        return usage(err, QStringLiteral("unknown command '%1'").arg(command));
    if (args.size() != wanted)
        return usage(err, QStringLiteral("'%1' takes %2").arg(command, wanted == 2 ? "one argument" : "no argument"));

    if (command == QLatin1String("status")) {
        QVariantMap p;
        const PlayerReply r = playerProperties(&p);
        if (!r.ok) return failed(err, r);
        out << "state: " << p.value(QStringLiteral("State")).toString() << "\n"
            << "file: " << p.value(QStringLiteral("File")).toString() << "\n"
            << "position: " << QString::number(p.value(QStringLiteral("Position")).toDouble(), 'f', 2) << "\n"
            << "frames played: " << p.value(QStringLiteral("FramesPlayed")).toULongLong() << "\n"
            << "frames skipped: " << p.value(QStringLiteral("FramesSkipped")).toULongLong() << "\n";
        return CTL_OK;
    }

    PlayerReply r;
    // The Open reply comes only once the file has been read, so it waits twelve times the usual
    // timeout.
    if (command == QLatin1String("open")) {
        // The player runs elsewhere: a relative path is taken from here.
        r = callPlayer(QStringLiteral("Open"), {QFileInfo(args[1]).absoluteFilePath()}, PLAYER_CALL_TIMEOUT_MS * 12,
                       true);
    } else if (command == QLatin1String("seek")) {
        bool ok = false;
        const double seconds = args[1].toDouble(&ok);
        // isfinite keeps out infinities and NaN as well as negatives, so only 0 or more goes on
        // the bus; the service checks the same range again.
        if (!ok || !std::isfinite(seconds) || seconds < 0)
            return usage(err, QStringLiteral("seek takes the seconds from the start, 0 or more"));
        r = callPlayer(QStringLiteral("Seek"), {seconds}, PLAYER_CALL_TIMEOUT_MS, true);
    } else if (command == QLatin1String("play")) {
        r = callPlayer(QStringLiteral("Play"), {}, PLAYER_CALL_TIMEOUT_MS, true);
    } else {
        // Stop passes no timeout and no true flag, unlike the other three calls, and so keeps
        // callPlayer's defaults.
        r = callPlayer(QStringLiteral("Stop"));
    }
    return r.ok ? CTL_OK : failed(err, r);
}

} // namespace lw

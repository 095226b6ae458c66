#pragma once
// The player's names on the session D-Bus, in one place, and the calls that other programs
// make to it: the editor's hand-over (releasePlayer when it starts, resumePlayer when it
// quits) and the shell control of `lumaweave-player --ctl`.
//
// The player owns PLAYER_SERVICE on the session bus (the name is its per-user lock) and
// serves PLAYER_INTERFACE at PLAYER_PATH. The editor owns EDITOR_SERVICE while it may drive
// the boxes: a player that starts meanwhile finds it owned and opens no box until the
// editor calls Resume or leaves the bus. Calls made here never start a player that is not
// running unless asked to (the shell control's commands that need a player): the editor
// must not bring one up only to release it.
//
// Threads: the GUI thread of the editor, the main thread of the control command. Every call
// is bounded by its time-out.
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace lw {

constexpr const char* PLAYER_SERVICE = "org.lumaweave.Player1";
constexpr const char* PLAYER_INTERFACE = "org.lumaweave.Player1";
constexpr const char* PLAYER_PATH = "/org/lumaweave/Player1";
// The editor's application id, owned by the editor from before its first box until it has
// closed them all.
constexpr const char* EDITOR_SERVICE = "org.lumaweave.Lumaweave";
constexpr const char* PLAYER_ERROR_NO_SUCH_FILE = "org.lumaweave.Player1.Error.NoSuchFile";
constexpr const char* PLAYER_ERROR_BAD_PROJECT = "org.lumaweave.Player1.Error.BadProject";
constexpr const char* PLAYER_ERROR_NO_SETUP = "org.lumaweave.Player1.Error.NoSetup";

// How long the editor waits for a running player to let go of the boxes. Release answers
// once every box is closed, which takes a few milliseconds; a player that hangs must not
// keep the editor from starting for long.
constexpr int PLAYER_RELEASE_TIMEOUT_MS = 3000;
// Every other call.
constexpr int PLAYER_CALL_TIMEOUT_MS = 5000;

struct PlayerReply {
    bool ok = false;
    bool noPlayer = false; // no session bus, or no player owns the name
    QString errorName;     // the D-Bus error, when !ok
    QString message;       // its text
    QVariantList values;   // the reply's arguments, when ok
};

// Calls method on a running player with the arguments given, waiting at most timeoutMs.
// With autoStart the bus starts a player that is not running (through its service file).
PlayerReply callPlayer(const QString& method, const QVariantList& args = {},
                       int timeoutMs = PLAYER_CALL_TIMEOUT_MS, bool autoStart = false);
// Every property of a running player (State, File, Position, FramesPlayed, FramesSkipped).
PlayerReply playerProperties(QVariantMap* out);

// The editor's name: claimed before the editor opens any box (false, logged, when there is
// no session bus or the bus refuses), given up once every box of the editor is closed. While
// an editor that restarts itself has not yet left, the new one waits in the bus's queue for
// the name and owns it once the old one is gone.
bool claimEditorName();
void dropEditorName();

// The editor's side of the hand-over. releasePlayer returns once a running player has
// closed every box (or there is none, or it did not answer in time: logged). resumePlayer
// tells it that the editor is done with the boxes. Both say nothing when no player runs.
void releasePlayer();
void resumePlayer();

} // namespace lw

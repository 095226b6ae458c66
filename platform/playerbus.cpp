/*
 * Sends blocking method calls over the session bus to the player's object and manages the editor's
 * own bus name. Every player call goes through call. It separates an absent bus or player
 * (noPlayer) from other errors, so releasePlayer and resumePlayer log only real failures.
 * callPlayer targets the player interface, and playerProperties reads all its properties through
 * the standard Properties interface. claimEditorName counts both immediate ownership and a queued
 * claim as success, and dropEditorName gives the name up again.
 */
#include "platform/playerbus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDebug>
#include <QElapsedTimer>

namespace lw {

namespace {

// Both errors mean that nothing owns the player's name, which callers treat as "no player running"
// and not as a failure.
bool isNoPlayerError(const QString& name) {
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

PlayerReply call(const QString& interface, const QString& method, const QVariantList& args, int timeoutMs,
                 bool autoStart) {
    PlayerReply r;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus no player can be reached either, so this is reported the same way as
    // an absent player.
    if (!bus.isConnected()) {
        r.noPlayer = true;
        r.message = QStringLiteral("no session bus");
        return r;
    }
    QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(PLAYER_SERVICE), QLatin1String(PLAYER_PATH),
                                                    interface, method);
    m.setArguments(args);
    // With autoStart false the bus does not launch a player that is not running, and the call
    // fails with one of the no-player errors instead.
    m.setAutoStartService(autoStart);
    // Blocks the calling thread for at most timeoutMs. A player that does not answer in time
    // yields an error reply, and because that error is not a no-player error, it is logged by the
    // callers below.
    const QDBusMessage reply = bus.call(m, QDBus::Block, timeoutMs);
    // Only a real method return counts as success; an error reply fills errorName and message
    // instead.
    if (reply.type() == QDBusMessage::ReplyMessage) {
        r.ok = true;
        r.values = reply.arguments();
        return r;
    }
    r.errorName = reply.errorName();
    r.message = reply.errorMessage();
    r.noPlayer = isNoPlayerError(r.errorName);
    return r;
}

} // namespace

PlayerReply callPlayer(const QString& method, const QVariantList& args, int timeoutMs, bool autoStart) {
    return call(QLatin1String(PLAYER_INTERFACE), method, args, timeoutMs, autoStart);
}

PlayerReply playerProperties(QVariantMap* out) {
    PlayerReply r = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"),
                         {QLatin1String(PLAYER_INTERFACE)}, PLAYER_CALL_TIMEOUT_MS, false);
    // GetAll returns one a{sv} argument, which qdbus_cast turns into a map. A reply without
    // arguments gives an empty map.
    if (r.ok && out) *out = qdbus_cast<QVariantMap>(r.values.value(0));
    return r;
}

bool claimEditorName() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false; // no bus: no player to meet either
    // An editor that restarts itself (after sleep) starts the new one before the old one
    // has left: the new one waits in the queue and owns the name once the old one is gone.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> r = bus.interface()->registerService(
        QLatin1String(EDITOR_SERVICE), QDBusConnectionInterface::QueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    // Registered means this process owns the name now.
    if (r.isValid() && r.value() == QDBusConnectionInterface::ServiceRegistered) return true;
    // Queued still counts as success, because ownership passes to this process once the current
    // owner leaves.
    if (r.isValid() && r.value() == QDBusConnectionInterface::ServiceQueued) {
        qDebug() << "player: the editor's bus name is still held; this editor owns it once that one leaves";
        return true;
    }
    // Any other outcome, an invalid reply or a refusal, is logged with the bus's error text and
    // returns false.
    qWarning().noquote() << "player: could not take the editor's bus name" << EDITOR_SERVICE << "-"
                         << r.error().message();
    return false;
}

void dropEditorName() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Releases the name, or leaves the queue if the name was never obtained.
    if (bus.isConnected()) bus.unregisterService(QLatin1String(EDITOR_SERVICE));
}

void releasePlayer() {
    QElapsedTimer t;
    t.start();
    // Uses the shorter release time-out and never starts a player, so an editor starting up waits
    // at most three seconds here.
    const PlayerReply r = callPlayer(QStringLiteral("Release"), {}, PLAYER_RELEASE_TIMEOUT_MS);
    if (r.ok)
        qDebug() << "player: released the boxes to the editor in" << t.elapsed() << "ms";
    else if (!r.noPlayer)
        qWarning().noquote() << "player: Release failed:" << r.errorName << r.message;
}

void resumePlayer() {
    const PlayerReply r = callPlayer(QStringLiteral("Resume"));
    if (r.ok)
        qDebug() << "player: resumed";
    else if (!r.noPlayer)
        qWarning().noquote() << "player: Resume failed:" << r.errorName << r.message;
}

} // namespace lw

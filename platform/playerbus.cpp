#include "platform/playerbus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>
#include <QElapsedTimer>

namespace lw {

namespace {

bool isNoPlayerError(const QString& name) {
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

PlayerReply call(const QString& interface, const QString& method, const QVariantList& args, int timeoutMs,
                 bool autoStart) {
    PlayerReply r;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        r.noPlayer = true;
        r.message = QStringLiteral("no session bus");
        return r;
    }
    QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(PLAYER_SERVICE), QLatin1String(PLAYER_PATH),
                                                    interface, method);
    m.setArguments(args);
    m.setAutoStartService(autoStart);
    const QDBusMessage reply = bus.call(m, QDBus::Block, timeoutMs);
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
    if (r.ok && out) *out = qdbus_cast<QVariantMap>(r.values.value(0));
    return r;
}

bool claimEditorName() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false; // no bus: no player to meet either
    if (bus.registerService(QLatin1String(EDITOR_SERVICE))) return true;
    qWarning().noquote() << "player: could not take the editor's bus name" << EDITOR_SERVICE << "-"
                         << bus.lastError().message();
    return false;
}

void dropEditorName() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) bus.unregisterService(QLatin1String(EDITOR_SERVICE));
}

void releasePlayer() {
    QElapsedTimer t;
    t.start();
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

/*
 * Puts a ShowPlayer on the session bus and turns each bus call into a call on it. registerOnBus
 * must succeed before waitForEditor or Release can watch holders, because it creates the watcher.
 * Open answers late, from the player's done callback. Release and Resume track callers by their
 * unique bus names, and the watcher treats a name that leaves the bus as a Resume. Changes to
 * State and File are sent as PropertiesChanged signals.
 */
#include "player/playerservice.h"

#include "platform/playerbus.h"
#include "player/showplayer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDebug>

#include <cmath>

namespace lw {

namespace {
// Any failure other than NoSuchFile or NoSetup gets the BadProject name. Open only asks for a name
// when the failure is not None.
const char* errorName(ShowPlayer::Failure f) {
    switch (f) {
    case ShowPlayer::Failure::NoSuchFile:
        return PLAYER_ERROR_NO_SUCH_FILE;
    case ShowPlayer::Failure::NoSetup:
        return PLAYER_ERROR_NO_SETUP;
    default:
        return PLAYER_ERROR_BAD_PROJECT;
    }
}
} // namespace

PlayerService::PlayerService(ShowPlayer& player, QObject* parent) : QObject(parent), player_(player) {
    connect(&player_, &ShowPlayer::stateChanged, this, [this] { propertyChanged("State", state()); });
    connect(&player_, &ShowPlayer::fileChanged, this, [this] { propertyChanged("File", file()); });
}

bool PlayerService::registerOnBus(QString* why) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *why = QStringLiteral("no session D-Bus: %1").arg(bus.lastError().message());
        return false;
    }
    // Exports only the Q_SCRIPTABLE slots and the Q_PROPERTY values.
    if (!bus.registerObject(QLatin1String(PLAYER_PATH), this,
                            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties)) {
        *why = QStringLiteral("could not put the player's object on the bus");
        return false;
    }
    // The object is there before the name: a caller that sees the name finds the object.
    if (!bus.registerService(QLatin1String(PLAYER_SERVICE))) {
        *why = QStringLiteral("a player already runs for this user (the bus name %1 is taken)")
                   .arg(QLatin1String(PLAYER_SERVICE));
        // The name was taken, so the object comes off the bus again and a failed start leaves
        // nothing behind.
        bus.unregisterObject(QLatin1String(PLAYER_PATH));
        return false;
    }
    // The watcher only reports names that leave the bus, and only for names added to it. It exists
    // only after a successful registration.
    watcher_ = new QDBusServiceWatcher(this);
    watcher_->setConnection(bus);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &PlayerService::holderGone);
    return true;
}

bool PlayerService::waitForEditor(std::function<void()> startUp) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!watcher_ || !bus.isConnected()) return false;
    // The owner is the editor's unique name, so an editor that restarts counts as a new holder.
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(QLatin1String(EDITOR_SERVICE));
    if (!owner.isValid() || owner.value().isEmpty()) return false; // no editor runs
    const QString holder = owner.value();
    // Watched before it counts, so that an editor that is already gone is seen at once.
    if (!watcher_->watchedServices().contains(holder)) watcher_->addWatchedService(holder);
    player_.setUpAfter(holder, std::move(startUp));
    // An editor that left before it was watched would never be reported, so the set-up runs at
    // once instead.
    if (!bus.interface()->isServiceRegistered(holder)) holderGone(holder);
    return true;
}

QString PlayerService::state() const { return player_.stateName(); }
QString PlayerService::file() const { return player_.file(); }
double PlayerService::position() const { return player_.position(); }
qulonglong PlayerService::framesPlayed() const { return player_.framesPlayed(); }
qulonglong PlayerService::framesSkipped() const { return player_.framesSkipped(); }

void PlayerService::Open(const QString& path) {
    if (!calledFromDBus()) return;
    // The call's message and connection are copied into the callback, because done may run later
    // on the main thread, after this slot has returned.
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    player_.open(path, [call, bus](ShowPlayer::Failure f, const QString& text) mutable {
        bus.send(f == ShowPlayer::Failure::None ? call.createReply()
                                                : call.createErrorReply(QLatin1String(errorName(f)), text));
    });
}

void PlayerService::Play() {
    // Play is refused only when no set-up exists and none is waiting. While the set-up waits, the
    // player keeps the Play for later.
    if (!player_.hasSetup() && !player_.setUpWaits()) {
        sendErrorReply(QLatin1String(PLAYER_ERROR_NO_SETUP), QStringLiteral("the player has no controller set-up"));
        return;
    }
    player_.play();
}

void PlayerService::Stop() { player_.stop(); }

void PlayerService::Seek(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Seek takes the seconds from the start, 0 or more"));
        return;
    }
    player_.seek(seconds);
}

void PlayerService::Release() {
    // The holder is the caller's unique name. A second Release from the same caller is counted
    // once.
    const QString holder = message().service();
    // Watched before it counts, so that a holder that is already gone is seen at once.
    if (watcher_ && !watcher_->watchedServices().contains(holder)) watcher_->addWatchedService(holder);
    player_.release(holder);
    if (!connection().interface()->isServiceRegistered(holder)) holderGone(holder);
}

void PlayerService::Resume() {
    const QString holder = message().service();
    if (watcher_) watcher_->removeWatchedService(holder);
    player_.resume(holder);
}

// Reached from the watcher or directly. The departed name counts as having called Resume.
void PlayerService::holderGone(const QString& name) {
    if (watcher_) watcher_->removeWatchedService(name);
    qDebug().noquote() << "player:" << name << "left the bus without Resume";
    player_.resume(name);
}

void PlayerService::propertyChanged(const char* name, const QVariant& value) {
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(PLAYER_PATH),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    QVariantMap changed;
    changed.insert(QLatin1String(name), value);
    // The PropertiesChanged arguments are the interface, a map with the one changed property, and
    // an empty invalidated list.
    signal << QLatin1String(PLAYER_INTERFACE) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

} // namespace lw

#pragma once
// The player on the session D-Bus: the name org.lumaweave.Player1 (the per-user lock: a
// second player cannot take it and exits), the object /org/lumaweave/Player1 with the
// interface org.lumaweave.Player1 (platform/playerbus.h holds the names).
//
//  Methods:    Open(s path), Play(), Stop(), Seek(d seconds), Release(), Resume()
//  Properties: State (s: "stopped", "playing", "released"), File (s), Position (d, seconds),
//              FramesPlayed (t), FramesSkipped (t); read-only. PropertiesChanged is emitted
//              for State and File.
//  Errors:     ...Error.NoSuchFile, ...Error.BadProject (the message says why), ...Error.NoSetup
//
// Release is held per caller: each caller's unique bus name is a holder, and the player
// stays released until every holder has called Resume or left the bus (an editor that was
// killed leaves it too). An editor that already runs when the player starts (it owns
// org.lumaweave.Lumaweave) is a holder from the start: the player does not even set up.
// Only callers on the same session bus, that is processes of the same user, reach the player.
//
// Threads: the main thread (the bus's messages are delivered there).
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>

class QDBusServiceWatcher;

namespace lw {

class ShowPlayer;

class PlayerService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.lumaweave.Player1")
    Q_PROPERTY(QString State READ state)
    Q_PROPERTY(QString File READ file)
    Q_PROPERTY(double Position READ position)
    Q_PROPERTY(qulonglong FramesPlayed READ framesPlayed)
    Q_PROPERTY(qulonglong FramesSkipped READ framesSkipped)
public:
    explicit PlayerService(ShowPlayer& player, QObject* parent = nullptr);

    // Takes the bus name and puts the object on the bus. False, with the reason, when there
    // is no session bus or another player holds the name.
    bool registerOnBus(QString* why);
    // When the editor owns its bus name, the player's set-up waits for it (see
    // ShowPlayer::setUpAfter) and this returns true; false when no editor runs.
    bool waitForEditor(std::function<void()> startUp);

    QString state() const;
    QString file() const;
    double position() const;
    qulonglong framesPlayed() const;
    qulonglong framesSkipped() const;

public slots:
    Q_SCRIPTABLE void Open(const QString& path);
    Q_SCRIPTABLE void Play();
    Q_SCRIPTABLE void Stop();
    Q_SCRIPTABLE void Seek(double seconds);
    Q_SCRIPTABLE void Release();
    Q_SCRIPTABLE void Resume();

private:
    void propertyChanged(const char* name, const QVariant& value);
    void holderGone(const QString& name);

    ShowPlayer& player_;
    QDBusServiceWatcher* watcher_ = nullptr;
};

} // namespace lw

// The player as a user runs it: a child process on a private session bus, driven by its
// shell control and over D-Bus, playing on the virtual rig; what reaches the emulated boxes
// is read from their record file.
#include "devices/memorylighting.h"
#include "lighting/simulatedlighting.h"
#include "platform/playerbus.h"
#include "player/playerctl.h"
#include "playerfixture.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QtTest>

#include <csignal>

using namespace playerfixture;
using namespace lw;

namespace {
// Every player and editor child gets this as its first argument, so all of them drive the same
// emulated boxes, and each records what those boxes took into the file named by its own
// LW_RIG_RECORD.
const QString RIG = QStringLiteral("--virtual-rig=1:0,4:1");
}

// The settings home, the shows and both buses are made once in initTestCase and shared by all
// tests. Each test starts its own player child, and sometimes an editor child. init gives each
// test a fresh record file, so the reports of one test never mix with another's. cleanup ends the
// player after every test.
class TestPlayer : public QObject {
    Q_OBJECT
    std::unique_ptr<Home> home;
    // system is a second private daemon, used as the system bus; aResumeFromSleepCarriesOn plays
    // logind on it.
    std::unique_ptr<Bus> bus, system;
    // record is the player's rig record for the running test; editors write theirs to record +
    // ".editor".
    QString showA, showB, damaged, record;
    std::unique_ptr<QProcess> player;

    // Every child (player, shell control, editor) takes this environment, so they all share one
    // settings home and one pair of buses.
    QProcessEnvironment env() const {
        QProcessEnvironment e = home->env(bus->address(), record);
        e.insert("DBUS_SYSTEM_BUS_ADDRESS", system->address());
        return e;
    }

    // Returns once the player owns PLAYER_SERVICE on the session bus, so the test can call it over
    // D-Bus at once. A failed QVERIFY here returns from this helper only; the failure is still
    // logged.
    void startPlayer(const QStringList& args = {}) {
        player = std::make_unique<QProcess>();
        player->setProcessEnvironment(env());
        // Only stderr is forwarded to the test log; the player's stdout is never read.
        player->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // args, when given, add a show file that the player opens at start.
        player->start(binDir() + "/lumaweave-player", QStringList{RIG} + args);
        QVERIFY(player->waitForStarted(5000));
        QDBusConnection c = bus->connection();
        // The bus name is polled every 5 ms for up to 10 s.
        QVERIFY2(waitFor([&] { return c.interface()->isServiceRegistered(PLAYER_SERVICE).value(); }, 10000),
                 "the player took no bus name");
    }

    // The shell control, as a user runs it; returns the exit status and the output.
    int ctl(const QStringList& args, QString* out = nullptr, QString* err = nullptr) {
        // A fresh process for each call, as a user would run it; the call blocks until that
        // process exits.
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(binDir() + "/lumaweave-player", QStringList{"--ctl"} + args);
        // -1 means the control did not end within 30 s, and its output is then left unread.
        if (!p.waitForFinished(30000)) return -1;
        if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err) *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

    // An editor (the real one or the stand-in) as a child on the same bus and rig; its boxes
    // go to a record file of its own, whose path is returned.
    QString startEditor(QProcess& editor, const QString& program) {
        // A record of its own lets the editor's probes be told apart from the player's frames. Its
        // first timestamp then serves as the cut-off for the player's record.
        const QString editorRecord = record + ".editor";
        // Removed first so that reports from an earlier editor do not count.
        QFile::remove(editorRecord);
        QProcessEnvironment e = env();
        e.insert("LW_RIG_RECORD", editorRecord);
        editor.setProcessEnvironment(e);
        // The call does not wait for the editor to start; callers wait for its output or its first
        // report instead.
        editor.start(program, {RIG});
        return editorRecord;
    }

    // Blocks for up to 30 s and returns whatever comes back, reply or error, so tests check type()
    // and errorName().
    QDBusMessage call(const QString& method, const QVariantList& args = {}) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(PLAYER_SERVICE, PLAYER_PATH, PLAYER_INTERFACE, method);
        m.setArguments(args);
        return bus->connection().call(m, QDBus::Block, 30000);
    }
    // The property is read through Properties.Get, whose reply wraps the value in a QDBusVariant.
    // On an error or timeout, value(0) is an invalid QVariant, so toString() gives an empty
    // string.
    QVariant property(const QString& name) {
        QDBusMessage m = QDBusMessage::createMethodCall(PLAYER_SERVICE, PLAYER_PATH,
                                                        "org.freedesktop.DBus.Properties", "Get");
        m << QString(PLAYER_INTERFACE) << name;
        const QDBusMessage r = bus->connection().call(m, QDBus::Block, 5000);
        return r.arguments().value(0).value<QDBusVariant>().variant();
    }

    // The red level of the frames box 0 (family 1) took in the last `ms` milliseconds.
    QList<int> recentReds(int ms, int family = FAMILY_36, int box = 0) {
        // The clock is read before the wait, so only frames stamped during the wait count. For
        // example, recentReds(300) waits 300 ms and returns the red levels of port 0 of that box
        // from that span only.
        const qint64 from = steadyNs();
        QTest::qWait(ms);
        QList<int> reds;
        for (const Frame& f : framesAt(record, family, box, 0, from))
            reds << f.red;
        return reds;
    }
    // An empty list counts as false, so all(reds, 10) also proves that frames arrived: a silent
    // rig never passes.
    static bool all(const QList<int>& reds, int red) {
        if (reds.isEmpty()) return false;
        for (int r : reds)
            if (r != red) return false;
        return true;
    }

private slots:
    void initTestCase() {
        // The rig has box 0 of FAMILY_36 and box 1 of FAMILY_180, each with one Orbix Plus fan on
        // port 0, as confirmed set-up.
        home = std::make_unique<Home>();
        home->confirmSetup({{FAMILY_36, 0}, {FAMILY_180, 1}});
        // Show A: 10 then 20 on row 0 (box 0), 30 then 40 on row 1 (box 1); show B: 50.
        showA = home->writeShow("a.db", 2, [](int row, int block) { return row * 20 + block * 10; });
        showB = home->writeShow("b.db", 1, [](int, int) { return 50; });
        // damaged is show A with its middle third overwritten, so its size and start are
        // unchanged.
        damaged = home->file("damaged.db");
        QFile a(showA), d(damaged);
        QVERIFY(a.open(QIODevice::ReadOnly) && d.open(QIODevice::WriteOnly));
        QByteArray bytes = a.readAll();
        // For a 3000-byte file, i runs from 1000 to 1999. Byte 1000 becomes char(7000), whose low
        // 8 bits are 88.
        for (int i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i)
            bytes[i] = char(i * 7);
        d.write(bytes);
        d.close();
        // The buses start after the shows are written. Each name serves both as its config file
        // name and as the name of this process's connection to it.
        bus = std::make_unique<Bus>(home->path(), "session");
        system = std::make_unique<Bus>(home->path(), "system");
        // An empty address means the daemon printed no address within 5 s.
        QVERIFY2(!bus->address().isEmpty() && !system->address().isEmpty(), "dbus-daemon did not start");
    }

    void init() {
        // For example rig-oneMayRunPerUser.log; it is removed so that a rerun starts with an empty
        // record.
        record = home->file(QStringLiteral("rig-%1.log").arg(QTest::currentTestFunction()));
        QFile::remove(record);
    }

    void cleanup() {
        if (player) {
            // SIGTERM comes first so the player can end in order; it is killed only if it is still
            // running after 5 s.
            player->terminate();
            if (!player->waitForFinished(5000)) player->kill();
            player->waitForFinished(3000);
            player.reset();
        }
    }

    void theShellControlDrivesTheBoxes() {
        startPlayer();
        QString out, err;
        // Before any open, the status names the stopped state and an empty file.
        QCOMPARE(ctl({"status"}, &out), CTL_OK);
        QVERIFY2(out.contains("state: stopped\n") && out.contains("file: \n"), qPrintable(out));
        QVERIFY(recentReds(200).isEmpty()); // nothing plays before Play

        QCOMPARE(ctl({"open", showA}), CTL_OK);
        QCOMPARE(ctl({"play"}), CTL_OK);
        // Box 0 shows 10 (row 0, block 1) and box 1 shows 30 (row 1, block 1) at the same time, so
        // both rows play together.
        QVERIFY(all(recentReds(300), 10));
        QVERIFY(all(recentReds(100, FAMILY_180, 1), 30));
        QCOMPARE(ctl({"status"}, &out), CTL_OK);
        const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
        // SkipEmptyParts drops the trailing newline, so exactly five status lines are expected.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("state: playing"));
        QCOMPARE(lines[1], "file: " + showA);
        QVERIFY(lines[2].startsWith("position: "));
        // mid(15) skips "frames played: ", which is 15 characters. More than 10 frames must have
        // gone out by now.
        QVERIFY(lines[3].startsWith("frames played: ") && lines[3].mid(15).toInt() > 10);
        QVERIFY(lines[4].startsWith("frames skipped: "));

        // After the seek, box 0 must show only 20 and box 1 only 40, the reds of block 2.
        QCOMPARE(ctl({"seek", "45"}), CTL_OK); // the second block
        QVERIFY(all(recentReds(200), 20));
        QVERIFY(all(recentReds(100, FAMILY_180, 1), 40));
        QVERIFY(property("Position").toDouble() >= 45.0);

        QCOMPARE(ctl({"stop"}), CTL_OK);
        // This short pause lets frames already in flight land before the 300 ms window opens.
        QTest::qWait(100);
        QVERIFY(recentReds(300).isEmpty()); // no frame after Stop
        QCOMPARE(property("State").toString(), QStringLiteral("stopped"));

        // Wrong use and errors.
        QCOMPARE(ctl({"seek", "soon"}, nullptr, &err), CTL_USAGE);
        // An unknown command, no command, and open without a path are all usage errors.
        QCOMPARE(ctl({"rewind"}), CTL_USAGE);
        QCOMPARE(ctl({}), CTL_USAGE);
        QCOMPARE(ctl({"open"}), CTL_USAGE);
        // A missing file is a failed call, not a usage error; stderr carries both a readable cause
        // and the D-Bus error name.
        QCOMPARE(ctl({"open", home->file("nowhere.db")}, nullptr, &err), CTL_FAILED);
        QVERIFY2(err.contains("no such file") && err.contains("Error.NoSuchFile"), qPrintable(err));
    }

    // No player is started here, and the previous test's player was ended in cleanup, so nothing
    // owns the bus name.
    void noPlayerIsAnError() {
        QString err;
        QCOMPARE(ctl({"status"}, nullptr, &err), CTL_FAILED);
        QVERIFY2(err.contains("no player"), qPrintable(err));
        QCOMPARE(ctl({"stop"}), CTL_FAILED);
    }

    void oneMayRunPerUser() {
        startPlayer();
        QProcess second;
        second.setProcessEnvironment(env());
        // The second player runs on the same bus and home as the first. It must exit with status 1
        // while the first keeps its name.
        second.start(binDir() + "/lumaweave-player", {RIG});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(QString::fromUtf8(second.readAllStandardError()).contains("already runs"));
    }

    // Neither a damaged file nor a folder may stop show A; only a good file replaces it.
    void aDamagedFileLeavesTheShowPlaying() {
        startPlayer({showA});
        QVERIFY(waitFor([&] { return property("State").toString() == "playing"; }, 5000));
        for (const QString& bad : {damaged, home->file("settings")}) {
            // mkpath on an existing folder also succeeds, so the loop still works if the folder is
            // already there.
            if (bad == home->file("settings")) QDir().mkpath(bad); // a folder
            const QDBusMessage r = call("Open", {bad});
            QCOMPARE(r.type(), QDBusMessage::ErrorMessage);
            QVERIFY2(r.errorName() == PLAYER_ERROR_BAD_PROJECT || r.errorName() == PLAYER_ERROR_NO_SUCH_FILE,
                     qPrintable(r.errorName()));
            QVERIFY2(!r.errorMessage().isEmpty(), "the error names no cause");
            QVERIFY(all(recentReds(200), 10)); // show A plays on
        }
        QCOMPARE(call("Open", {damaged}).errorName(), QString(PLAYER_ERROR_BAD_PROJECT));
        // File still names show A after the failed opens.
        QCOMPARE(property("File").toString(), showA);

        // A good file takes the show's place at once, and File says so.
        QCOMPARE(call("Open", {showB}).type(), QDBusMessage::ReplyMessage);
        QVERIFY(all(recentReds(200), 50));
        QCOMPARE(property("File").toString(), showB);
    }

    void playStartsTheBoxesAtOnce() {
        startPlayer();
        QCOMPARE(call("Open", {showA}).type(), QDBusMessage::ReplyMessage);
        const qint64 before = steadyNs();
        QCOMPARE(call("Play").type(), QDBusMessage::ReplyMessage);
        QVERIFY(waitFor([&] { return !framesAt(record, FAMILY_36, 0, 0, before).isEmpty(); }, 2000));
        // The delay runs from just before Play to the first frame's timestamp, in nanoseconds
        // divided by 10^6.
        const qint64 ms = (framesAt(record, FAMILY_36, 0, 0, before).first().ns - before) / 1000000;
        qInfo() << "Play() to the first frame at the box:" << ms << "ms";
        QVERIFY2(ms < 500, "the first frame came long after Play"); // the goal (50 ms) is the benchmark's
    }

    void theEditorTakesTheBoxesAndGivesThemBack_data() {
        QTest::addColumn<bool>("killed");
        QTest::newRow("quits") << false;
        QTest::newRow("killed") << true;
    }
    // The editor's two calls, made by a child that stands in for the editor's start (before
    // its first probe) and its end.
    void theEditorTakesTheBoxesAndGivesThemBack() {
        QFETCH(bool, killed);
        startPlayer({showA});
        QVERIFY(waitFor([&] { return !framesAt(record, FAMILY_36, 0, 0).isEmpty(); }, 5000));
        QProcess editor;
        const QString editorRecord = startEditor(editor, testBinDir() + "/lw_handoverchild");
        QVERIFY(editor.waitForReadyRead(10000)); // "probed"
        const QList<Report> editorReports = readReports(editorRecord);
        QVERIFY(!editorReports.isEmpty() && editorReports.first().probe());
        const qint64 firstProbe = editorReports.first().ns;
        // Any player frame stamped at or after the editor's first probe means both drove the boxes
        // at once.
        QVERIFY2(framesAt(record, FAMILY_36, 0, 0, firstProbe).isEmpty(),
                 "the player played on after the editor's probe");
        QCOMPARE(property("State").toString(), QStringLiteral("released"));
        // Released: the player neither plays nor sends frames while the editor holds the boxes.
        QVERIFY(recentReds(300).isEmpty());

        qint64 gone = steadyNs();
        if (killed) {
            editor.kill();
        } else {
            editor.write("quit\n");
        }
        QVERIFY(editor.waitForFinished(5000));
        // A killed process has no meaningful exit code, so the code is checked only for the
        // "quits" row.
        if (!killed) QCOMPARE(editor.exitCode(), 0);
        QVERIFY2(waitFor([&] { return !framesAt(record, FAMILY_36, 0, 0, gone).isEmpty(); }, 3000),
                 "the player did not carry on");
        const qint64 ms = (framesAt(record, FAMILY_36, 0, 0, gone).first().ns - gone) / 1000000;
        qInfo() << "the player carried on" << ms << "ms after the editor" << (killed ? "was killed" : "quit");
        QVERIFY(ms < 1000);
        QCOMPARE(property("State").toString(), QStringLiteral("playing"));
    }

    // The real editor: the player's frames stop before its first probe.
    void theEditorStartsAfterThePlayerLetGo() {
        startPlayer({showA});
        QVERIFY(waitFor([&] { return !framesAt(record, FAMILY_36, 0, 0).isEmpty(); }, 5000));
        QProcess editor;
        // The real editor binary, with the same rig; it may take up to 20 s to reach its first
        // probe.
        const QString editorRecord = startEditor(editor, binDir() + "/Lumaweave");
        QVERIFY(waitFor([&] { return !readReports(editorRecord).isEmpty(); }, 20000));
        const qint64 firstProbe = readReports(editorRecord).first().ns;
        QVERIFY(readReports(editorRecord).first().probe());
        QVERIFY2(framesAt(record, FAMILY_36, 0, 0, firstProbe).isEmpty(),
                 "the player played on after the editor's probe");
        const qint64 gone = steadyNs();
        // Only a kill is tried here, so the player must notice the editor's death without any
        // hand-back call.
        editor.kill();
        QVERIFY(editor.waitForFinished(5000));
        QVERIFY2(waitFor([&] { return !framesAt(record, FAMILY_36, 0, 0, gone).isEmpty(); }, 3000),
                 "the player did not carry on after the editor was killed");
    }

    // The editor runs first; a player started then (by hand, by systemd, by the bus for
    // --ctl) opens no box at all until the editor has quit or died, and then plays its show.
    void aPlayerStartedUnderTheEditorWaitsForIt_data() {
        QTest::addColumn<bool>("realEditor");
        QTest::addColumn<int>("end"); // 0: quits (Resume), else the signal it gets
        QTest::newRow("stand-in quits") << false << 0;
        QTest::newRow("editor terminated") << true << int(SIGTERM);
        QTest::newRow("editor killed") << true << int(SIGKILL);
    }
    void aPlayerStartedUnderTheEditorWaitsForIt() {
        QFETCH(bool, realEditor);
        QFETCH(int, end);
        QProcess editor;
        const QString editorRecord =
            startEditor(editor, realEditor ? binDir() + "/Lumaweave" : testBinDir() + "/lw_handoverchild");
        QVERIFY2(waitFor([&] { return !readReports(editorRecord).isEmpty(); }, 20000),
                 "the editor probed no box");

        startPlayer({showA});
        // A full second for the player to reach the boxes if it were going to; its record must
        // stay empty.
        QTest::qWait(1000);
        QVERIFY2(readReports(record).isEmpty(), "the player drove the boxes while the editor ran");
        QCOMPARE(property("State").toString(), QStringLiteral("released"));
        const QDBusMessage open = call("Open", {showB});
        // Open is refused with NO_SETUP, and its message names the editor as the cause.
        QCOMPARE(open.errorName(), QString(PLAYER_ERROR_NO_SETUP));
        QVERIFY2(open.errorMessage().contains("editor"), qPrintable(open.errorMessage()));
        QCOMPARE(ctl({"play"}), CTL_OK); // taken for later
        QTest::qWait(300);
        QVERIFY(readReports(record).isEmpty());
        // The editor must still be running, or the empty record above would prove nothing.
        QCOMPARE(editor.state(), QProcess::Running);

        const qint64 gone = steadyNs();
        if (end == 0) {
            editor.write("quit\n");
        } else {
            ::kill(pid_t(editor.processId()), end);
        }
        QVERIFY(editor.waitForFinished(5000));
        // More than five frames from box 0 since the editor ended show that the player is playing,
        // not just sending a lone frame.
        QVERIFY2(waitFor([&] { return framesAt(record, FAMILY_36, 0, 0, gone).size() > 5; }, 5000),
                 "the player did not start after the editor ended");
        const qint64 ms = (framesAt(record, FAMILY_36, 0, 0, gone).first().ns - gone) / 1000000;
        qInfo() << "the player's first frame came" << ms << "ms after the editor ended";
        // 10 is row 0, block 1 of show A. The Play taken while released started show A from its
        // start, and show B was never opened.
        QVERIFY(all(recentReds(200), 10)); // show A, from its start
        QCOMPARE(property("State").toString(), QStringLiteral("playing"));
        QCOMPARE(property("File").toString(), showA);
    }

    // logind says the system woke up: the player looks for its boxes again and plays on,
    // as the same process.
    void aResumeFromSleepCarriesOn() {
        QDBusConnection logind = system->connection();
        // The test itself owns the login1 name on the private system bus, so its PrepareForSleep
        // signal comes from where the player listens.
        QVERIFY(logind.registerService("org.freedesktop.login1"));
        startPlayer({showA});
        QVERIFY(waitFor([&] { return property("State").toString() == "playing"; }, 5000));
        const qint64 pid = player->processId();
        auto sleepSignal = [&](bool start) {
            QDBusMessage s = QDBusMessage::createSignal("/org/freedesktop/login1",
                                                        "org.freedesktop.login1.Manager", "PrepareForSleep");
            s << start;
            QVERIFY(logind.send(s));
        };
        // true announces the sleep and false the wake-up, 100 ms apart; woke is read just before
        // the wake signal.
        sleepSignal(true);
        QTest::qWait(100);
        const qint64 woke = steadyNs();
        sleepSignal(false);
        // The boxes are probed anew (the rediscovery) and the frames go on.
        QVERIFY2(waitFor(
                     [&] {
                         // A probe report stamped after the wake-up shows that the boxes were
                         // looked for again.
                         for (const Report& r : readReports(record))
                             if (r.ns > woke && r.probe()) return true;
                         return false;
                     },
                     3000),
                 "no rediscovery after the resume");
        const qint64 probed = steadyNs();
        // More than 10 frames after the probe, with the same pid, show the same process playing on
        // rather than a restart.
        QVERIFY(waitFor([&] { return framesAt(record, FAMILY_36, 0, 0, probed).size() > 10; }, 3000));
        QCOMPARE(player->processId(), pid);
        QCOMPARE(player->state(), QProcess::Running);
        // The name is freed so that later tests start with no logind on the system bus.
        logind.unregisterService("org.freedesktop.login1");
    }

    // The show of "/PlayerShow" plays from the start, without any call.
    void theConfiguredShowPlaysAtStart() {
        home->setFanIni("/PlayerShow", showB);
        startPlayer();
        QVERIFY(waitFor([&] { return !framesAt(record, FAMILY_36, 0, 0).isEmpty(); }, 5000));
        QVERIFY(all(recentReds(200), 50));
        // The key is cleared so that later players start with no configured show.
        home->setFanIni("/PlayerShow", QString());
    }

    // However the player is told to end (systemd's SIGTERM, Ctrl+C, a closed terminal), the
    // memory modules go back to the lighting service before it exits: the service's last
    // calls are the hand-back of each module.
    void theMemoryModulesGoBackOnExit_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void theMemoryModulesGoBackOnExit() {
        QFETCH(int, signal);
        const QString lighting = home->file("lighting.log");
        QFile::remove(lighting);
        // The modules are set only for this show and cleared right after, so shows written later
        // have no memory rows.
        home->setMemoryModules({5, 8});
        const QString show = home->writeShow("memory.db", 1, [](int, int) { return 90; });
        home->setMemoryModules({});
        // The player loads the simulated lighting plugin. It is told of modules of 5 and 8 LEDs
        // and logs each call it gets into lighting.log.
        home->setFanIni(LIGHTING_SERVICES_KEY, binDir() + "/lighting/lwsimlighting.so");
        QProcessEnvironment e = env();
        e.insert(LW_SIMULATED_MEMORY_ENV, "5,8");
        e.insert(LW_SIMULATED_RECORD_ENV, lighting);
        // The player is started here directly rather than through startPlayer, with this extended
        // environment and without waiting for its bus name. Holding it in player still lets
        // cleanup end it.
        player = std::make_unique<QProcess>();
        player->setProcessEnvironment(e);
        player->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player->start(binDir() + "/lumaweave-player", {RIG, show});
        QVERIFY(player->waitForStarted(5000));

        // The lighting service's calls: (device, mode), oldest first.
        auto calls = [&] {
            QList<QPair<int, int>> out;
            QFile f(lighting);
            if (f.open(QIODevice::ReadOnly))
                for (const QByteArray& line : f.readAll().split('\n')) {
                    const QList<QByteArray> w = line.split(' ');
                    // Only lines of four words count; the second and third words are the device
                    // and the mode.
                    if (w.size() == 4) out << qMakePair(w[1].toInt(), w[2].toInt());
                }
            return out;
        };
        auto direct = [&] {
            const QList<QPair<int, int>> c = calls();
            return std::count_if(c.begin(), c.end(), [](const QPair<int, int>& x) { return x.second == MEMORY_MODE_DIRECT; });
        };
        // More than 10 direct-mode calls show that the memory modules were really being lit.
        QVERIFY2(waitFor([&] { return direct() > 10; }, 10000), "the player lit no memory module");
        // The setting is cleared before the player exits, so no later player loads the plugin.
        home->setFanIni(LIGHTING_SERVICES_KEY, QString());

        ::kill(pid_t(player->processId()), signal);
        QVERIFY(player->waitForFinished(5000));
        // A normal exit with status 0 shows that the player handled the signal rather than dying
        // of it.
        QCOMPARE(player->exitStatus(), QProcess::NormalExit);
        QCOMPARE(player->exitCode(), 0);
        const QList<QPair<int, int>> all = calls();
        QVERIFY(all.size() > 2);
        const QPair<int, int> last = all.last(), before = all[all.size() - 2];
        QCOMPARE(last.second, MEMORY_MODE_RELEASE);
        QCOMPARE(before.second, MEMORY_MODE_RELEASE);
        // The last two calls must both be releases and name different devices, so each of the two
        // modules is handed back once.
        QVERIFY2(last.first != before.first, "one module was handed back twice, the other not at all");
    }
};

// A guiless main gives the QCoreApplication that the fixture needs for processEvents and
// applicationDirPath.
QTEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"

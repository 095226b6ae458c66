// Start-up as a user meets it: the real editor and a small child program started as
// processes, each with its own settings folder.
#include "core/appglobals.h"
#include "app/startup.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace lw;

namespace {

// The folder of the built editor, taken from LW_BIN_DIR; every case that starts the editor runs
// binDir() + "/Lumaweave".
QString binDir() { return qEnvironmentVariable("LW_BIN_DIR"); }
QString testBinDir() { return qEnvironmentVariable("LW_TEST_BIN_DIR"); }

// A settings home of its own for one child process.
struct Home {
    // A fresh temporary folder for each Home, removed with it, so no case sees another case's
    // settings, log or runtime folder.
    QTemporaryDir dir;
    QString config() const { return dir.path() + "/config"; }
    // The tests expect the editor to keep its ini and its log here once XDG_CONFIG_HOME points at
    // config(), as env() sets it.
    QString settingsDir() const { return config() + "/Vk/Lumaweave"; }
    QString fanIni() const { return settingsDir() + "/Fanpositionini.ini"; }
    QString log() const { return settingsDir() + "/Lumaweave_Log.txt"; }
    // The child keeps the rest of the test's environment. Its config home and runtime folder point
    // into this Home, and it uses the offscreen platform so that no display is needed. Each call
    // also creates the run folder and sets it to 0700, so a case that wants another mode must
    // chmod after calling env().
    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("XDG_CONFIG_HOME", config());
        e.insert("XDG_RUNTIME_DIR", dir.path() + "/run");
        e.insert("QT_QPA_PLATFORM", "offscreen");
        QDir().mkpath(dir.path() + "/run");
        QFile::setPermissions(dir.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return e;
    }
    // Creates the settings folder first, then writes each key as given, slash included. QSettings
    // writes the file when ini goes out of scope at the end of this call.
    void writeIni(const QMap<QString, QString>& keys) const {
        QDir().mkpath(settingsDir());
        QSettings ini(fanIni(), QSettings::IniFormat);
        for (auto it = keys.begin(); it != keys.end(); ++it) ini.setValue(it.key(), it.value());
    }
    // Gives an empty string while the log does not exist yet. The waitFor loops therefore just
    // poll again until the editor has written it.
    QString readLog() const {
        QFile f(log());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// Sets only the three fields that prepareSettings and readLanguageIndex are given here; every
// other field keeps its default.
AppPaths pathsIn(const QString& settingsDir) {
    AppPaths p;
    p.settingsDir = settingsDir;
    p.fanIniPath = settingsDir + "/Fanpositionini.ini";
    p.logPath = settingsDir + "/Lumaweave_Log.txt";
    return p;
}

// Checks the condition, then gives up once more than ms have passed, otherwise waits 50 ms.
// QTest::qWait keeps the event loop running during that wait. With the default 15 s, a slow start
// is waited for rather than failed.
bool waitFor(const std::function<bool()>& condition, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(50);
    }
    return true;
}

// The child's stderr is forwarded to the test's own, so its messages show in the test output. A
// failed QVERIFY here returns only from this helper, and the failure is still recorded against the
// running case.
void startEditor(QProcess& editor, const Home& home) {
    editor.setProcessEnvironment(home.env());
    editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.start(binDir() + "/Lumaweave", {});
    QVERIFY2(editor.waitForStarted(5000), qPrintable(editor.errorString()));
}

// Terminate first, so the editor can end normally. If it has not finished after 5 s, it is killed
// and waited for again.
void stopEditor(QProcess& editor) {
    editor.terminate();
    if (!editor.waitForFinished(5000)) {
        editor.kill();
        editor.waitForFinished(5000);
    }
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // With no ini at all, the editor marks itself installed and adds a Debugmode key. After 300 ms
    // it must still be running; once stopped, debug mode must be 0 and no log may exist.
    void firstRunWritesKeysAndNoLog() {
        Home home;
        QProcess editor;
        startEditor(editor, home);
        // A new QSettings on each poll, so each check reads the file as it is now.
        QVERIFY(waitFor([&] {
            QSettings ini(home.fanIni(), QSettings::IniFormat);
            return ini.value("/FirstAPPinstall").toInt() == 1 && ini.contains("/Debugmode");
        }));
        QTest::qWait(300);
        QCOMPARE(editor.state(), QProcess::Running);
        stopEditor(editor);
        QSettings ini(home.fanIni(), QSettings::IniFormat);
        QCOMPARE(ini.value("/Debugmode").toInt(), 0);
        QVERIFY(!QFile::exists(home.log()));
    }

    void debugModeWritesBannerThenEveryMessage() {
        Home home;
        home.writeIni({{"/FirstAPPinstall", "1"}, {"/Debugmode", "1"}});
        QProcess editor;
        startEditor(editor, home);
        QVERIFY(waitFor([&] { return home.readLog().contains("open_debug_mode"); }));
        stopEditor(editor);
        // Log lines end in CRLF; skipping empty parts drops the empty piece after the last one.
        const QStringList lines = home.readLog().split("\r\n", Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 5);
        // The first and fourth lines of the banner are 98 '=' characters.
        const QString rule(98, '=');
        auto message = [](const QString& line) {
            // Each line must read 【date time】Debug: message File:(name) Line:(n), and only the
            // message part is compared. A line of any other shape becomes a marker that quotes it
            // whole, so the failing QCOMPARE shows the raw line.
            static const QRegularExpression shape(
                "^\u3010\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\u3011Debug: (.*) File:\\(\\S*\\) Line:\\(\\d+\\)$");
            const auto m = shape.match(line);
            return m.hasMatch() ? m.captured(1) : QStringLiteral("<malformed: %1>").arg(line);
        };
        QCOMPARE(message(lines[0]), rule);
        QCOMPARE(message(lines[1]),
                 QString("==================================== START SOFTWARE =============================================="));
        QCOMPARE(message(lines[2]),
                 QString("====================================    1.0.4     =============================================="));
        QCOMPARE(message(lines[3]), rule);
        QCOMPARE(message(lines[4]), QString("open_debug_mode"));
    }

    // The helper child is run with "fatal" and must crash or exit non-zero. Its log must hold its
    // debug line and end with the Fatal line and its CRLF, so the fatal message is the last thing
    // written.
    void fatalMessageReachesTheLog() {
        Home home;
        home.writeIni({{"/FirstAPPinstall", "1"}, {"/Debugmode", "1"}});
        QProcess child;
        child.setProcessEnvironment(home.env());
        child.start(testBinDir() + "/lw_logchild", {"fatal"});
        QVERIFY(child.waitForFinished(15000));
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        const QString log = home.readLog();
        QVERIFY2(log.contains("Debug: child says hello"), qPrintable(log));
        QVERIFY2(QRegularExpression("\u3011Fatal: child ends here File:\\(logchild.cpp\\) Line:\\(\\d+\\)\r\n$")
                     .match(log).hasMatch(), qPrintable(log));
    }

    void secondStartHandsOverAndExits() {
        Home home;
        home.writeIni({{"/FirstAPPinstall", "1"}, {"/Debugmode", "1"}});
        QProcess first;
        startEditor(first, home);
        QVERIFY(waitFor([&] { return home.readLog().contains("open_debug_mode"); }));

        // A second start in the same Home must exit normally with code 0 within 10 s, while the
        // first keeps running.
        QProcess second;
        second.setProcessEnvironment(home.env());
        second.start(binDir() + "/Lumaweave", {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // The hand-over shows only in the first editor's log, as this line.
        QVERIFY(waitFor([&] { return home.readLog().contains("window message 0x8101 wParam 1 lParam 1"); }));
        QTest::qWait(200);
        QCOMPARE(first.state(), QProcess::Running);
        stopEditor(first);
    }

    // A runtime folder that is not private is refused with a log line, and our own folder
    // in the temporary folder is used instead; when that one is not private either, the
    // editor still starts, only without the hand-over (a second start runs as well).
    void refusedRuntimeFolders_data() {
        // Modes are octal literals, as written in the rows.
        QTest::addColumn<int>("runtimeMode");  // the mode of $XDG_RUNTIME_DIR
        QTest::addColumn<int>("fallbackMode"); // of <TMPDIR>/lumaweave-<uid>; 0: not there
        QTest::addColumn<bool>("handOver");
        // In the first row the fallback folder is not created beforehand, so the editor must make
        // it itself; the check further down expects it private.
        QTest::newRow("runtime folder 0755: our own folder instead") << 0755 << 0 << true;
        QTest::newRow("runtime folder 0777, our own folder 0700: used") << 0777 << 0700 << true;
        QTest::newRow("runtime folder 0755, our own folder 0777: no hand-over") << 0755 << 0777 << false;
        QTest::newRow("runtime folder 0750, our own folder 0755: no hand-over") << 0750 << 0755 << false;
    }
    void refusedRuntimeFolders() {
        QFETCH(int, runtimeMode);
        QFETCH(int, fallbackMode);
        QFETCH(bool, handOver);
        Home home;
        home.writeIni({{"/FirstAPPinstall", "1"}, {"/Debugmode", "1"}});
        // env() is taken before the chmod of the runtime folder below, because env() resets that
        // folder to 0700.
        QProcessEnvironment env = home.env();
        const QString runtime = home.dir.path() + "/run";
        const QString tmp = home.dir.path() + "/tmp";
        // The fallback folder is named by the effective user id, under the TMPDIR that is set for
        // the child.
        const QString fallback = tmp + QStringLiteral("/lumaweave-%1").arg(geteuid());
        QVERIFY(QDir().mkpath(tmp));
        QVERIFY(chmod(QFile::encodeName(runtime).constData(), mode_t(runtimeMode)) == 0);
        if (fallbackMode) {
            QVERIFY(QDir().mkpath(fallback));
            QVERIFY(chmod(QFile::encodeName(fallback).constData(), mode_t(fallbackMode)) == 0);
        }
        env.insert("TMPDIR", tmp);
        // Channels are merged so that readAll sees the refusal lines whichever stream the editor
        // prints them on.
        auto start = [&](QProcess& p) {
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(binDir() + "/Lumaweave", {});
            QVERIFY2(p.waitForStarted(5000), qPrintable(p.errorString()));
        };
        QProcess first;
        start(first);
        QVERIFY(waitFor([&] { return home.readLog().contains("open_debug_mode"); }));
        QCOMPARE(first.state(), QProcess::Running);
        // Read once, after the log shows open_debug_mode. The refusal lines checked here and in
        // the no-hand-over branch must therefore have been printed by then.
        QByteArray said = first.readAll();
        QVERIFY2(said.contains("runtime folder refused: " + runtime.toUtf8()), said.constData());
        // The socket file in the fallback folder exists exactly in the rows that expect a
        // hand-over.
        QCOMPARE(QFileInfo::exists(fallback + "/VE RED Ivevor.sock"), handOver);
        struct stat st {};
        // In every row the fallback folder must exist after the first start, including the row
        // where the test did not create it.
        QVERIFY(stat(QFile::encodeName(fallback).constData(), &st) == 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        if (!fallbackMode) QCOMPARE(int(st.st_mode & 07777), 0700); // made private

        QProcess second;
        start(second);
        if (handOver) {
            QVERIFY(second.waitForFinished(10000));
            QCOMPARE(second.exitCode(), 0);
            QVERIFY(waitFor([&] { return home.readLog().contains("window message 0x8101 wParam 1 lParam 1"); }));
        } else {
            QVERIFY2(said.contains("runtime folder refused: " + fallback.toUtf8()), said.constData());
            QVERIFY2(said.contains("without the single-instance hand-over"), said.constData());
            QTest::qWait(2000);
            QCOMPARE(second.state(), QProcess::Running); // no hand-over: it runs too
            stopEditor(second);
        }
        QCOMPARE(first.state(), QProcess::Running);
        stopEditor(first);
    }

    // A settings folder that cannot be created does not stop the editor.
    void unwritableSettingsFolder() {
        Home home;
        // A plain file at the config path, so the settings folder under it cannot be created.
        QFile blocker(home.config());
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        QProcess editor;
        startEditor(editor, home);
        QTest::qWait(1500);
        QCOMPARE(editor.state(), QProcess::Running);
        stopEditor(editor);

        // Run in this process on the same unreachable folder, prepareSettings still reports a
        // first install and debug mode off.
        const StartupState state = prepareSettings(pathsIn(home.config() + "/Vk/Lumaweave"));
        QVERIFY(state.firstInstalled);
        QVERIFY(!state.debugMode);
    }

    // Each row overrides one key over a base of FirstAPPinstall 1 and Debugmode 0, then gives what
    // must be read back. Language 10 is kept, while 99, -1 and abc read as 0.
    void badValuesReadAsDefaults_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<int>("language");
        QTest::newRow("language 99") << "/Language" << "99" << false << false << 0;
        QTest::newRow("language -1") << "/Language" << "-1" << false << false << 0;
        QTest::newRow("language abc") << "/Language" << "abc" << false << false << 0;
        QTest::newRow("language 10") << "/Language" << "10" << false << false << 10;
        QTest::newRow("debug x") << "/Debugmode" << "x" << false << false << 0;
        QTest::newRow("debug 2") << "/Debugmode" << "2" << false << false << 0;
        QTest::newRow("debug 1") << "/Debugmode" << "1" << false << true << 0;
        QTest::newRow("first 7") << "/FirstAPPinstall" << "7" << true << false << 0;
    }
    void badValuesReadAsDefaults() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, firstRun);
        QFETCH(bool, debug);
        QFETCH(int, language);
        Home home;
        QMap<QString, QString> keys{{"/FirstAPPinstall", "1"}, {"/Debugmode", "0"}};
        keys[key] = value;
        home.writeIni(keys);
        const AppPaths paths = pathsIn(home.settingsDir());
        // The rows whose value must read back as its default, for example "debug 2": the key is
        // Debugmode and debug is false. Each of these rows must log a warning matching the
        // pattern. QTest fails the case if an ignored message does not arrive, so ignoreMessage
        // must come before prepareSettings.
        const bool bad = (key == "/Language" && language == 0) || (key == "/Debugmode" && !debug) ||
                         key == "/FirstAPPinstall";
        if (bad) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not an integer in"));
        const StartupState state = prepareSettings(paths);
        QCOMPARE(state.firstInstalled, firstRun);
        QCOMPARE(state.debugMode, debug);
        QCOMPARE(readLanguageIndex(paths), language);
        // A rejected FirstAPPinstall counts as a first run, and the file must hold 1 again
        // afterwards.
        if (firstRun) QCOMPARE(QSettings(paths.fanIniPath, QSettings::IniFormat).value("/FirstAPPinstall").toInt(), 1);
    }

    // The two presses outside the area do not count. ADMIN_PRESSES - 1 presses inside return
    // false, and the one at (142, 29) makes ADMIN_PRESSES and returns true. One more brings the
    // count to ADMIN_PRESSES + 1.
    void titlePressCounter() {
        TitlePressCounter c;
        QVERIFY(!c.press(150, 10)); // right of the counting area
        QVERIFY(!c.press(10, 30));  // below the strip
        for (int i = 1; i < TitlePressCounter::ADMIN_PRESSES; ++i) QVERIFY(!c.press(10, 10));
        QVERIFY(c.press(142, 29));
        QVERIFY(c.press(0, 0)); // every later press asks again
        QCOMPARE(c.count(), TitlePressCounter::ADMIN_PRESSES + 1);
    }

    void pathsHaveTheirExactNames() {
        // The language folder is the given folder with a trailing slash. The settings files are
        // named exactly as the editor spells them, inside the settings folder.
        const AppPaths p = computeAppPaths("/opt/lw");
        QCOMPARE(p.languageDir, QString("/opt/lw/"));
        QVERIFY2(p.settingsDir.endsWith("/Vk/Lumaweave"), qPrintable(p.settingsDir));
        QCOMPARE(p.fanIniPath, p.settingsDir + "/Fanpositionini.ini");
        QCOMPARE(p.boxIniPath, p.settingsDir + "/BoxInformatin.ini");
        QCOMPARE(p.colourIniPath, p.settingsDir + "/Customizationcolor.ini");
        QCOMPARE(p.logPath, p.settingsDir + "/Lumaweave_Log.txt");
    }
};

// No GUI application is needed here: the children that show windows run as their own processes on
// the offscreen platform.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

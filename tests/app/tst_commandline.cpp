// The command line as a user types it, run against the real program: help and version answer
// and end without a display; a refused option or rig list says why and ends with status 2
// before any window. And the console of a normal start stays quiet.
#include "childeditor.h"
#include "devices/commandline.h"

#include <QtTest>

class TestCommandLine : public QObject {
    Q_OBJECT

    static QString program() { return qEnvironmentVariable("LW_BIN_DIR") + "/Lumaweave"; }

private slots:
    // Each row runs the program with no display at all: had it tried to open a window, the
    // application object would have ended it with an error instead of the status wanted.
    void answersWithoutAWindow_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");   // found on the standard output
        QTest::addColumn<QString>("error"); // found on the standard error
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--virtual-rig[=LIST]" << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "--version" << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "Lumaweave 1.0.4\n" << "";
        QTest::newRow("version after a rig") << QStringList{"--virtual-rig", "--version"} << 0 << "Lumaweave 1.0.4\n" << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << "" << "Unknown option 'frobnicate'";
        QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << "" << "Unknown option 'x'";
        QTest::newRow("stray argument") << QStringList{"show.db"} << 2 << "" << "unexpected argument 'show.db'";
        QTest::newRow("rig: unknown family") << QStringList{"--virtual-rig=2:0"} << 2 << "" << "\"2:0\" is not family:box";
        QTest::newRow("rig: box out of range") << QStringList{"--virtual-rig=1:16"} << 2 << "" << "\"1:16\" is not family:box";
        QTest::newRow("rig: not a number") << QStringList{"--virtual-rig=1:0,x"} << 2 << "" << "\"x\" is not family:box";
        QTest::newRow("rig: empty list") << QStringList{"--virtual-rig="} << 2 << "" << "needs a list of boxes";
        QTest::newRow("rig: only commas") << QStringList{"--virtual-rig=,,"} << 2 << "" << "names no box";
        QTest::newRow("a switch given a value") << QStringList{"--version=1"} << 2 << "" << "Unexpected value after '--version'";
    }
    void answersWithoutAWindow() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, error);
        childeditor::Home home;
        QProcessEnvironment env = home.env();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program(), args);
        QVERIFY(p.waitForFinished(10000));
        const QString stdOut = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == status, qPrintable(QString("status %1, stderr: %2").arg(p.exitCode()).arg(stdErr)));
        if (out.isEmpty())
            QVERIFY2(stdOut.isEmpty(), qPrintable(stdOut));
        else
            QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
        if (error.isEmpty()) {
            QVERIFY2(stdErr.isEmpty(), qPrintable(stdErr));
        } else {
            QVERIFY2(stdErr.contains(error), qPrintable(stdErr));
            QVERIFY2(stdErr.contains("--help"), qPrintable(stdErr)); // says where to look
        }
        QVERIFY2(!QFileInfo::exists(home.settingsDir()), "the program started before answering");
    }

    // What a start asks of the devices.
    void rigChoice_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("rig");
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("default") << QStringList{"--virtual-rig"} << "default";
        QTest::newRow("list") << QStringList{"--virtual-rig=1:0,4:1,3:2,kb"} << "1:0,4:1,3:2,kb";
        QTest::newRow("keyboard only") << QStringList{"--virtual-rig=kb"} << "kb";
        QTest::newRow("the last one counts") << QStringList{"--virtual-rig=1:0", "--virtual-rig=4:3"} << "4:3";
        QTest::newRow("Qt's own options pass") << QStringList{"-platform", "offscreen", "-style=fusion", "-reverse"} << QString();
    }
    void rigChoice() {
        QFETCH(QStringList, args);
        QFETCH(QString, rig);
        const lw::StartOptions o = lw::parseCommandLine(QStringList{"/usr/bin/Lumaweave"} + args);
        QVERIFY2(!o.exit, qPrintable(o.error));
        QCOMPARE(o.virtualRig, rig);
        QCOMPARE(o.virtualRig.isNull(), rig.isNull());
    }

    // A normal start writes nothing on the console, in debug mode neither (the lines go to the
    // log file); a warning the user must see still does.
    void quietConsole_data() {
        QTest::addColumn<QString>("debugMode");
        QTest::addColumn<QString>("rigSetting");
        QTest::addColumn<QString>("console"); // what the standard error must hold; empty: nothing
        QTest::newRow("normal start") << "0" << "" << "";
        QTest::newRow("debug mode") << "1" << "" << "";
        QTest::newRow("a rig setting that cannot be read") << "0" << "9:9" << "\"9:9\" is not family:box";
        QTest::newRow("the same in debug mode") << "1" << "9:9" << "\"9:9\" is not family:box";
    }
    void quietConsole() {
        QFETCH(QString, debugMode);
        QFETCH(QString, rigSetting);
        QFETCH(QString, console);
        childeditor::Home home;
        QMap<QString, QString> keys{{"/FirstAPPinstall", "1"}, {"/Debugmode", debugMode}};
        if (!rigSetting.isEmpty()) keys.insert("/VirtualRig", rigSetting);
        home.writeIni(keys);
        QProcess p;
        p.setProcessEnvironment(home.env());
        p.start(program(), rigSetting.isEmpty() ? QStringList{"--virtual-rig"} : QStringList{});
        QVERIFY(p.waitForStarted(5000));
        // Up: the window's socket listens, and the set-up page has looked for boxes.
        const QString socket = home.runtime() + "/VE RED Ivevor.sock";
        QVERIFY(childeditor::waitFor([&] { return QFileInfo::exists(socket); }, 20000));
        const QString log = home.settingsDir() + "/Lumaweave_Log.txt";
        auto logged = [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("START SOFTWARE");
        };
        // In debug mode the window is up once its banner is in the log.
        if (debugMode == "1") QVERIFY(childeditor::waitFor(logged, 20000));
        QTest::qWait(1500);
        QVERIFY(p.state() == QProcess::Running);
        childeditor::stop(p);
        const QByteArray out = p.readAllStandardOutput();
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(out.isEmpty(), out.constData());
        if (console.isEmpty())
            QVERIFY2(err.isEmpty(), err.constData());
        else
            QVERIFY2(QString::fromLocal8Bit(err).contains(console) && !err.contains("Debug:"), err.constData());
        QCOMPARE(QFileInfo::exists(log), debugMode == "1");
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

#pragma once
// The editor started as a child process with a settings home and runtime folder of its
// own, and helpers to watch what it does on the network.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace childeditor {

struct Home {
    QTemporaryDir dir;
    QString config() const { return dir.path() + "/config"; }
    QString runtime() const { return dir.path() + "/run"; }
    QString settingsDir() const { return config() + "/Vk/Lumaweave"; }
    QString fanIni() const { return settingsDir() + "/Fanpositionini.ini"; }
    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("XDG_CONFIG_HOME", config());
        e.insert("XDG_RUNTIME_DIR", runtime());
        e.insert("HOME", dir.path());
        e.insert("QT_QPA_PLATFORM", "offscreen");
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return e;
    }
    // The same under the network guard (tests/app/netguard.c), which writes every connection
    // the editor makes to log and refuses those that would leave the machine.
    QProcessEnvironment guardedEnv(const QString& log) const {
        QProcessEnvironment e = env();
        e.insert("LD_PRELOAD", qEnvironmentVariable("LW_TEST_BIN_DIR") + "/lw_netguard.so");
        e.insert("LW_NETGUARD_LOG", log);
        e.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        return e;
    }
    void writeIni(const QMap<QString, QString>& keys) const {
        QDir().mkpath(settingsDir());
        QSettings ini(fanIni(), QSettings::IniFormat);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            ini.setValue(it.key(), it.value());
    }
};

inline bool waitFor(const std::function<bool()>& condition, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

inline void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// The local ports of the connections to 127.0.0.1:port that the guard's log records, that is,
// the ports a peer sees when the guarded editor connects.
inline QSet<quint16> guardedLocalPorts(const QString& log, quint16 port) {
    QSet<quint16> ports;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) return ports;
    const QByteArray tail = " 127.0.0.1 " + QByteArray::number(port);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("local ") && line.endsWith(tail)) ports.insert(quint16(line.split(' ')[1].toUInt()));
    return ports;
}

} // namespace childeditor

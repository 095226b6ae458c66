#pragma once
// The editor started as a child process with a settings home and runtime folder of its
// own, and helpers to watch what it does on the network.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

// True when process pid holds the TCP socket whose local port on 127.0.0.1 is port.
inline bool ownsLocalTcpPort(qint64 pid, quint16 port) {
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly)) return false;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    QByteArray inode;
    table.readLine();
    while (!table.atEnd()) {
        const QList<QByteArray> f = table.readLine().simplified().split(' ');
        if (f.size() > 9 && f[1] == local) inode = f[9];
    }
    if (inode.isEmpty() || inode == "0") return false;
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fdDir).entryList(QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fdDir + "/" + fd).endsWith("socket:[" + inode + "]")) return true;
    return false;
}

} // namespace childeditor

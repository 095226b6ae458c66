#pragma once
// Song files for the tests, made at test time with the ffmpeg and sox tools (both installed
// by the project's scripts; a test fails when one is missing).
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace lwtest {

// Runs a tool; QFAIL-style check by the caller through the returned text (empty when fine).
inline QString runTool(const QString& tool, const QStringList& args) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) return tool + " is not installed";
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return tool + " " + args.join(' ') + " failed: " + QString::fromLocal8Bit(p.readAll().right(600));
    return QString();
}

// A tone of seconds at rate with channels, in the format the file name's extension says
// (extra arguments go before the output name).
inline QString makeTone(const QString& file, double seconds, int rate = 44100, int channels = 2,
                        const QStringList& extra = {}) {
    QStringList args = {"-v", "error", "-y", "-f", "lavfi", "-i",
                        QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
                        "-ac", QString::number(channels)};
    args << extra << file;
    return runTool("ffmpeg", args);
}

} // namespace lwtest

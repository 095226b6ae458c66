#pragma once
// Measuring helpers shared by the benchmarks.
#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

namespace lwbench {

// Resident memory of this process in KiB (-1 when /proc cannot be read).
inline long residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Processor time of this process (all threads), user and system, in seconds.
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace lwbench

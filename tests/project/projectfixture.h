#pragma once
// Small helpers of the project file tests: configuring device rows, painting blocks, a
// text digest of a row to compare shows, a generated show of any size, and the sqlcipher
// command-line tool as an independent reader and writer of project files.
#include "core/lightproject.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lwtest {

struct RowSpec {
    int box, port, leds, deviceType, family;
};

// Rows 0..n-1 as the configuration would set them up.
inline void configure(lw::LightProject& p, const std::vector<RowSpec>& rows) {
    {
        auto d = p.writeDevices();
        for (size_t i = 0; i < rows.size(); ++i) {
            d[int(i)].Box = rows[i].box;
            d[int(i)].Device = rows[i].port;
            d[int(i)].LED_Num = rows[i].leds;
            d[int(i)].DeviceType = rows[i].deviceType;
        }
    }
    for (size_t i = 0; i < rows.size(); ++i)
        p.assign_row(rows[i].box, rows[i].port, int(i), rows[i].family);
    p.deviceCount = int(rows.size());
}

// Appends a block from x1 to x2 to a row and colours LEDs 0..leds-1 with colour(led).
inline void addBlock(lw::LightProject& p, int row, int x1, int x2, bool motion, int leds,
                     const std::function<uint32_t(int)>& colour) {
    int box = 0, port = 0;
    {
        auto d = p.readDevices();
        box = d[row].Box;
        port = d[row].Device;
    }
    auto w = p.writeRow(row);
    const int j = w->block_id++;
    w->b_x1[j] = x1;
    w->b_x2[j] = x2;
    w->block_motion[j] = motion ? 1 : 0;
    auto b = p.writeBox(box);
    for (int k = 0; k < leds; ++k) {
        const uint32_t c = colour(k);
        b.setLed(port, j, k, lw::rgbRed(c), lw::rgbGreen(c), lw::rgbBlue(c));
    }
}

// Blocks, Motion flags and the colours of LEDs 0..leds-1 of one row, as text.
inline QString rowDigest(const lw::LightProject& p, int row) {
    int box = 0, port = 0, leds = 0;
    {
        auto d = p.readDevices();
        box = d[row].Box;
        port = d[row].Device;
        leds = d[row].LED_Num;
    }
    auto r = p.readRow(row);
    auto b = p.readBox(box);
    QString s = QStringLiteral("n=%1").arg(r->block_id);
    for (int j = 1; j < r->block_id; ++j) {
        s += QStringLiteral(" [%1-%2 m%3:").arg(r->b_x1[j]).arg(r->b_x2[j]).arg(r->block_motion[j]);
        for (int k = 0; k < leds; ++k)
            s += QString::number(b.rgb(port, j, k)) + QLatin1Char(',');
        s += QLatin1Char(']');
    }
    return s;
}

inline QStringList showDigest(const lw::LightProject& p) {
    QStringList out;
    for (int r = 0; r < p.deviceCount; ++r)
        out << rowDigest(p, r);
    return out;
}

// LED counts of the catalog's devices, used for generated shows.
constexpr int SHOW_LEDS[] = {12, 18, 30, 36, 54};

// A generated show: rows of 12 to 54 LEDs on boxes 0..15 (5 ports each), blocksPerRow
// 40-pixel blocks per row at zoom 1, colours and Motion flags drawn from seed.
inline void fillShow(lw::LightProject& p, int rows, int blocksPerRow, uint32_t seed) {
    std::vector<RowSpec> spec;
    for (int r = 0; r < rows; ++r)
        spec.push_back({r / 5, r % 5, SHOW_LEDS[r % 5], 1, 0});
    configure(p, spec);
    uint32_t x = seed * 2654435761u + 1;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int r = 0; r < rows; ++r) {
        const int width = std::max(1, std::min(40, (lw::MAX_FRAMES - 1) / std::max(1, blocksPerRow)));
        for (int j = 0; j < blocksPerRow; ++j) {
            const int x1 = lw::TIMELINE_ORIGIN_X + j * width;
            addBlock(p, r, x1, x1 + width, next() & 1, spec[size_t(r)].leds,
                     [&next](int) { return next() & 0xFFFFFFu; });
        }
    }
}

struct ToolResult {
    int exitCode = -1;
    QString out, err;
};

// Runs the sqlcipher command-line tool on file with script on its input; key, when not
// empty, is given first with PRAGMA key.
inline ToolResult sqlcipherTool(const QString& file, const QString& script, const QString& key) {
    QProcess tool;
    tool.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), QStringLiteral("-bail"), file});
    ToolResult r;
    if (!tool.waitForStarted(10000)) {
        r.err = QStringLiteral("the sqlcipher tool did not start: ") + tool.errorString();
        return r;
    }
    QString input = key.isEmpty() ? QString() : QStringLiteral("PRAGMA key='%1';\n").arg(key);
    input += script + QLatin1Char('\n');
    tool.write(input.toUtf8());
    tool.closeWriteChannel();
    tool.waitForFinished(60000);
    r.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    r.out = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(tool.readAllStandardError()).trimmed();
    return r;
}

} // namespace lwtest

// The playback walk that skips ids must give exactly the signals and the state of the walk
// that visits every id, on every kind of row, position and send state.
#include "playback/rowwalk.h"

#include <QtTest>

#include <random>
#include <tuple>
#include <vector>

using namespace lw;

namespace {
using Signal = std::tuple<int, int, int>;

struct Outcome {
    std::vector<Signal> signals_;
    RowSendState state;
};

template <bool Reference>
Outcome walk(const RowBlocks& row, int x, bool ownId, RowSendState state) {
    Outcome o;
    auto out = [&o](int id, int on, int motion) { o.signals_.emplace_back(id, on, motion); };
    if (Reference)
        walkRowReference(row, x, ownId, state, out);
    else
        walkRow(row, x, ownId, state, out);
    o.state = state;
    return o;
}

// A row in order: blocks of 1..20 pixels with gaps of 0..20, sometimes a pending block.
void randomRow(std::mt19937& rng, RowBlocks& row) {
    row = RowBlocks();
    const int blocks = std::uniform_int_distribution<int>(0, 300)(rng);
    int x = TIMELINE_ORIGIN_X + std::uniform_int_distribution<int>(0, 40)(rng);
    int id = 1;
    for (; id <= blocks && x < 2900; ++id) {
        row.b_x1[id] = x;
        row.b_x2[id] = x + std::uniform_int_distribution<int>(1, 20)(rng);
        row.block_motion[id] = uint8_t(rng() % 2);
        x = row.b_x2[id] + std::uniform_int_distribution<int>(0, 20)(rng);
    }
    row.block_id = id;
    if (rng() % 5 == 0 && x < 2980) { // a pending block after the last one
        row.b_x1[id] = x;
        row.b_x2[id] = x + 10;
    }
}
} // namespace

class TestRowWalk : public QObject {
    Q_OBJECT
private slots:
    void sameAsEveryIdWalk() {
        std::mt19937 rng(20261212);
        RowBlocks row;
        for (int c = 0; c < 4000; ++c) {
            randomRow(rng, row);
            RowSendState state;
            state.sent = rng() % 2;
            state.inBlock = rng() % 2;
            state.idle = std::uniform_int_distribution<int>(0, KEEP_ALIVE_STEPS - 1)(rng);
            const bool ownId = rng() % 2;
            // A stretch of playback: consecutive positions with the state carried along.
            int x = std::uniform_int_distribution<int>(0, 3100)(rng);
            const int step = std::uniform_int_distribution<int>(1, 8)(rng);
            for (int call = 0; call < 12; ++call, x += step) {
                const Outcome a = walk<true>(row, x, ownId, state);
                const Outcome b = walk<false>(row, x, ownId, state);
                if (a.signals_ != b.signals_ || a.state.sent != b.state.sent || a.state.idle != b.state.idle ||
                    a.state.inBlock != b.state.inBlock)
                    QFAIL(qPrintable(QStringLiteral("case %1 call %2: x %3, block_id %4, signals %5 vs %6")
                                         .arg(c).arg(call).arg(x).arg(row.block_id)
                                         .arg(a.signals_.size()).arg(b.signals_.size())));
                state = a.state;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestRowWalk)
#include "tst_rowwalk.moc"

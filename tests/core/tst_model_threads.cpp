// A writer edits rows the way the timeline does (append, insert with the id shift,
// delete, recolour) while readers walk the block tables as the playback thread does and
// read block colours as the senders do. Run under ThreadSanitizer it must show no race;
// everywhere, no reader may see a colour whose three components differ (every colour
// written has equal components) or a row that breaks the block invariants.
#include "core/lightproject.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace lw;

class TestModelThreads : public QObject {
    Q_OBJECT
private slots:
    void editsWhileReading() {
        auto p = std::make_unique<LightProject>();
        constexpr int ROWS = 4;
        {
            auto d = p->writeDevices();
            for (int r = 0; r < ROWS; ++r) {
                d[r].Box = r;
                d[r].Device = 0;
            }
        }
        p->deviceCount = ROWS;
        std::atomic<bool> stop{false};
        std::atomic<long> torn{0}, broken{0}, reads{0};
        std::atomic<int> ready{0};

        auto writer = [&] {
            while (ready < 4) std::this_thread::yield(); // every reader is running
            for (int round = 0; round < 400; ++round) {
                const int row = round % ROWS;
                const int level = round % 256;
                auto w = p->writeRow(row);
                auto colours = p->writeBox(row);
                int& n = w->block_id;
                if (n < 40) {
                    // Append a 10-pixel block after the last one.
                    const int x1 = n == 1 ? 5 : w->b_x2[n - 1];
                    w->b_x1[n] = x1;
                    w->b_x2[n] = x1 + 10;
                    ++n;
                    for (int led = 0; led < 54; ++led) colours.setLed(0, n - 1, led, level, level, level);
                }
                if (n > 3 && round % 3 == 0) {
                    // Insert at id 2: shift tables and colours up, push later blocks right.
                    for (int id = n; id > 2; --id) {
                        w->b_x1[id] = w->b_x1[id - 1] + 10;
                        w->b_x2[id] = w->b_x2[id - 1] + 10;
                    }
                    w->b_x1[2] = w->b_x2[1];
                    w->b_x2[2] = w->b_x1[2] + 10;
                    ++n;
                    colours.shiftForInsert(0, 2, n);
                    for (int led = 0; led < 54; ++led) colours.setLed(0, 2, led, level, level, level);
                }
                if (n > 5 && round % 5 == 0) {
                    // Delete id 2: later blocks move down one id, colours follow.
                    colours.shiftForDelete(0, 2, n);
                    for (int id = 2; id < n - 1; ++id) {
                        w->b_x1[id] = w->b_x1[id + 1];
                        w->b_x2[id] = w->b_x2[id + 1];
                    }
                    w->b_x1[n - 1] = w->b_x2[n - 1] = 0;
                    --n;
                }
            }
            stop = true;
        };

        auto playbackReader = [&] {
            ++ready;
            while (!stop) {
                for (int r = 0; r < ROWS; ++r) {
                    auto row = p->readRow(r);
                    if (!checkConsistency(*row, 1).isEmpty()) ++broken;
                    ++reads;
                }
            }
        };
        auto senderReader = [&](int box) {
            uint32_t leds[54];
            ++ready;
            while (!stop) {
                auto colours = p->readBox(box);
                for (int id = 1; id < 60; ++id) {
                    colours.copyBlock(0, id, leds, 54);
                    for (uint32_t c : leds)
                        if (rgbRed(c) != rgbGreen(c) || rgbGreen(c) != rgbBlue(c)) ++torn;
                }
                ++reads;
            }
        };

        std::thread w(writer);
        std::thread r1(playbackReader);
        std::thread s0(senderReader, 0), s1(senderReader, 1), s2(senderReader, 2);
        w.join();
        r1.join();
        s0.join();
        s1.join();
        s2.join();
        QCOMPARE(torn.load(), 0L);
        QCOMPARE(broken.load(), 0L);
        QVERIFY(reads.load() > 0);
        QCOMPARE(checkConsistency(*p), QString());
    }

    // Single-LED reads from many threads against a painting thread (the preview path).
    void singleLedReads() {
        auto p = std::make_unique<LightProject>();
        std::atomic<bool> stop{false};
        std::atomic<long> torn{0};
        std::thread painter([&] {
            for (int i = 0; i < 20000; ++i) p->set_block_led(i % 256, i % 256, i % 256, i % 12, 1, 5, 3, 2, 1);
            stop = true;
        });
        std::thread reader([&] {
            while (!stop) {
                const uint32_t c = p->ledColour(5, 3, 1, 7);
                if (rgbRed(c) != rgbGreen(c) || rgbGreen(c) != rgbBlue(c)) ++torn;
            }
        });
        painter.join();
        reader.join();
        QCOMPARE(torn.load(), 0L);
        QCOMPARE(p->readDevices()[2].Product, 1);
    }
};

QTEST_GUILESS_MAIN(TestModelThreads)
#include "tst_model_threads.moc"

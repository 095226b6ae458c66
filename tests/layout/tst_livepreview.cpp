// The live preview on the layout canvas, through the path the senders use: colours
// published into the playback driver's preview buffer from another thread, drained by the
// timeline and shown by the maps. What the window shows (its backing store) while frames
// play matches a fresh drawing of the canvas, for a ring, a strip and the keyboard; a map
// whose colours did not change is not repainted; a container out of view is painted with
// its newest colours when it comes into view; the containers' cached pictures match their
// direct drawing; and the drains' pace.
#include "core/previewbuffer.h"
#include "core/setupplan.h"
#include "layout/canvaswiring.h"
#include "layout/cellmap.h"
#include "layout/devicecanvas.h"
#include "layout/editfan.h"
#include "layout/taichi.h"
#include "playback/cmd_compute.h"
#include "timeline/timebar.h"

#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

using namespace lw;

// Allocations counted on the thread that asks for it.
namespace {
thread_local bool countAllocations = false;
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size) {
    if (countAllocations) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kRing = 0, kStrip = 1, kKeyboard = 2;

// A canvas in a window of `size`, wired to a timeline, with a ring fan (code 1), a strip
// (code 7) and the keyboard.
struct Rig {
    QScrollArea scroll;
    QWidget* area = new QWidget;
    std::unique_ptr<DeviceCanvas> canvas;
    TimeBar timeline;
    QTemporaryDir dir;

    explicit Rig(QSize size) {
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.resize(size);
        area->resize(size);
        scroll.setWidget(area);
        canvas = std::make_unique<DeviceCanvas>(area);
        canvas->setFanIniPath(dir.filePath("Fanpositionini.ini"));
        connectTimeline(*canvas, timeline);
        CanvasBox boxes[16];
        boxes[0].enabled = true;
        boxes[0].boxtype = 4;
        boxes[0].codes[0] = 1;
        boxes[0].codes[1] = 7;
        canvas->build(planRows({}, boxes, true));
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
    }
    PreviewBuffer& preview() { return timeline.playback()->preview(); }
    // The window's pending repaints done (they come a few milliseconds after they are asked).
    static void settle() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::ExcludeSocketNotifiers);
    }
    EditFan* fan(int row) const { return canvas->container(row); }
    int leds(int row) const {
        const EditFan* f = fan(row);
        return f->ringMap() ? f->ringMap()->ledCount() : f->cellMap()->ledCount();
    }
    // What the window shows now (after the pending repaints), and the canvas drawn afresh.
    QImage shown() {
        settle();
        return scroll.screen()->grabWindow(scroll.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage fresh() { return scroll.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// The largest difference of one channel between two pictures of the same size (256 when
// the sizes differ).
int worstChannel(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

uint32_t frameColour(int frame, int row, int led) {
    return packRgb((frame * 7 + led * 20) & 255, (row * 90 + frame * 3) & 255, (255 - led * 9 - frame) & 255);
}

QColor asColour(uint32_t packed) {
    return QColor(rgbRed(packed), rgbGreen(packed), rgbBlue(packed));
}

class PaintCount : public QObject {
public:
    int paints = 0;
    QRegion last; // what the last paint was asked to cover
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            last = static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

} // namespace

class TestLivePreview : public QObject {
    Q_OBJECT
private slots:
    void init() { LightProject::instance().reset(); }

    // Frames published 50 times a second from a sender's thread; now and then, and after a
    // press selects the strip, the window shows what a fresh drawing of the canvas shows.
    void windowMatchesAFreshDrawingWhileFramesPlay() {
        Rig rig(QSize(1000, 720));
        for (int row : {kRing, kStrip, kKeyboard})
            QVERIFY2(rig.fan(row)->geometry().intersects(QRect(QPoint(), rig.scroll.size())), "in view");
        std::atomic<bool> stop{false}, pause{false}, paused{false};
        std::atomic<int> frames{0};
        std::thread sender([&] {
            uint32_t rgb[MAX_LEDS];
            for (int frame = 0; !stop.load();) {
                paused = pause.load();
                if (paused) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    continue;
                }
                for (int row : {kRing, kStrip, kKeyboard}) {
                    for (int i = 0; i < MAX_LEDS; ++i)
                        rgb[i] = frameColour(frame, row, i);
                    rig.preview().publish(row, rgb, row == kKeyboard ? 113 : 12);
                }
                frames.store(++frame);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        for (int check = 0; check < 6; ++check) {
            QTest::qWait(110);
            if (check == 3) QTest::mouseClick(rig.fan(kStrip), Qt::LeftButton, {}, QPoint(4, 4));
            // The sender holds still while the two pictures are taken.
            pause = true;
            QTRY_VERIFY(paused.load());
            const QImage shown = rig.shown(), fresh = rig.fresh();
            pause = false;
            const int worst = worstChannel(shown, fresh);
            if (worst > 3) {
                shown.save(QDir::temp().filePath("livepreview-shown.png"));
                fresh.save(QDir::temp().filePath("livepreview-fresh.png"));
            }
            QVERIFY2(worst <= 3,
                     qPrintable(QStringLiteral("check %1: a channel differs by %2").arg(check).arg(worst)));
        }
        stop = true;
        sender.join();
        QVERIFY(frames.load() > 10);
        QCOMPARE(rig.canvas->selectedRow(), kStrip);
        // The maps took the frames' colours.
        QVERIFY(rig.fan(kRing)->ringMap()->ledColor(3) != QColor(0, 0, 0));
        QVERIFY(rig.fan(kKeyboard)->cellMap()->ledColor(100) != QColor(0, 0, 0));
    }

    // A drain repaints a map once when its colours changed, and not at all when they did
    // not; a container scrolled out of view is not repainted, and shows its newest colours
    // once it is scrolled into view.
    void repaintsOnlyWhatChanged() {
        Rig rig(QSize(760, 300));
        PaintCount ring, strip, key;
        rig.fan(kRing)->map()->installEventFilter(&ring);
        const_cast<keyboard_key_view*>(rig.fan(kStrip)->cellMap()->cell(4))->installEventFilter(&strip);
        const_cast<keyboard_key_view*>(rig.fan(kKeyboard)->cellMap()->cell(50))->installEventFilter(&key);
        uint32_t rgb[MAX_LEDS];
        auto publish = [&](int frame, int row) {
            for (int i = 0; i < MAX_LEDS; ++i)
                rgb[i] = frameColour(frame, row, i);
            rig.preview().publish(row, rgb, rig.leds(row));
        };
        // A marker row takes a new frame with every batch: once its map has it, the batch
        // was drained.
        auto drainedWith = [&](int marker, int frame) {
            publish(frame, marker);
            const EditFan* f = rig.fan(marker);
            QTRY_COMPARE(f->ringMap() ? f->ringMap()->ledColor(5) : f->cellMap()->ledColor(5),
                         asColour(frameColour(frame, marker, 5)));
            rig.settle();
        };
        // In view: the fan and the strip (its cells repaint themselves).
        const QRect view(QPoint(), rig.scroll.viewport()->size());
        QVERIFY(view.contains(rig.fan(kRing)->geometry()) && view.contains(rig.fan(kStrip)->geometry()));
        publish(1, kRing);
        publish(1, kStrip);
        drainedWith(kKeyboard, 1);
        QTRY_VERIFY(ring.paints > 0 && strip.paints > 0);
        ring.paints = strip.paints = 0;
        // The same colours again, several times: nothing repaints.
        for (int n = 0; n < 3; ++n) {
            publish(1, kRing);
            publish(1, kStrip);
        }
        drainedWith(kKeyboard, 2);
        QCOMPARE(ring.paints, 0);
        QCOMPARE(strip.paints, 0);
        // New colours for the fan, published twice before the drain: one repaint.
        publish(2, kRing);
        publish(3, kRing);
        drainedWith(kKeyboard, 3);
        QCOMPARE(ring.paints, 1);
        QCOMPARE(strip.paints, 0);
        QCOMPARE(rig.fan(kRing)->ringMap()->ledColor(7), asColour(frameColour(3, kRing, 7)));
        // It repainted one rectangle, smaller than the map and inside the round container's
        // mask: the repaint is never cut along the ellipse.
        {
            const RingMap* map = rig.fan(kRing)->ringMap();
            QCOMPARE(ring.last.rectCount(), 1);
            const QRect painted = ring.last.boundingRect();
            QVERIFY(map->rect().contains(painted) && painted != map->rect());
            QVERIFY(QRegion(painted.translated(map->pos())).subtracted(rig.fan(kRing)->mask()).isEmpty());
        }
        QCOMPARE(worstChannel(rig.shown(), rig.fresh()), 0);

        // Scrolled down: the keyboard in view, the fan above it not.
        QScrollBar* vertical = rig.scroll.verticalScrollBar();
        vertical->setValue(vertical->maximum());
        rig.settle();
        const QRect scrolled(-rig.area->pos(), rig.scroll.viewport()->size());
        QVERIFY(scrolled.contains(rig.fan(kKeyboard)->geometry().topLeft() + QPoint(0, 100)));
        QVERIFY(!scrolled.intersects(rig.fan(kRing)->geometry()));
        publish(1, kKeyboard);
        drainedWith(kRing, 4);
        QTRY_VERIFY(key.paints > 0);
        ring.paints = key.paints = 0;
        // A key cell repaints when its colour changed, once however often it did.
        for (int n = 0; n < 3; ++n)
            publish(1, kKeyboard);
        drainedWith(kRing, 5);
        QCOMPARE(key.paints, 0);
        publish(2, kKeyboard);
        publish(3, kKeyboard);
        drainedWith(kRing, 6);
        QCOMPARE(key.paints, 1);
        const QImage shown = rig.shown();
        const QRect cell = rig.fan(kKeyboard)->cellMap()->cellRect(50);
        const QPoint middle = rig.fan(kKeyboard)->cellMap()->mapTo(&rig.scroll, cell.center());
        QCOMPARE(QColor(shown.pixel(middle)), asColour(frameColour(3, kKeyboard, 50)));
        // The fan out of view took its colours without painting; scrolled into view, it
        // shows the newest.
        QCOMPARE(ring.paints, 0);
        vertical->setValue(0);
        QTRY_VERIFY(ring.paints > 0);
        QCOMPARE(worstChannel(rig.shown(), rig.fresh()), 0);
    }

    // The containers' cached pictures are their direct drawings, in each look, and a cell
    // paints the rectangle an antialiased drawing of it would.
    void cachedPicturesAreTheDirectDrawings() {
        Rig rig(QSize(1000, 720));
        for (int row : {kRing, kStrip, kKeyboard}) {
            EditFan* f = rig.fan(row);
            for (int selected = 0; selected < 2; ++selected) {
                rig.canvas->receive_edit_fan(selected ? row : (row + 1) % 3);
                QCOMPARE(f->isSelected(), selected == 1);
                QImage painted(f->size(), QImage::Format_ARGB32_Premultiplied);
                painted.fill(Qt::transparent);
                f->render(&painted, QPoint(), QRegion(), QWidget::IgnoreMask); // the container alone
                QCOMPARE(worstChannel(painted, f->drawFrame()), 0);
            }
        }
        const keyboard_key_view* cell = rig.fan(kKeyboard)->cellMap()->cell(7);
        QImage painted(cell->size(), QImage::Format_RGB32), drawn(cell->size(), QImage::Format_RGB32);
        const_cast<keyboard_key_view*>(cell)->render(&painted);
        drawn.fill(Qt::white);
        {
            QPainter p(&drawn);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(cell->color());
            p.drawRect(QRect(QPoint(), cell->size()));
        }
        QCOMPARE(worstChannel(painted, drawn), 0);
    }

    // The colours reach the maps without allocating (the canvas hidden: what is left is
    // our own code; a shown canvas's repaints are Qt's).
    void showingColoursAllocatesNothing() {
        Rig rig(QSize(1000, 720));
        rig.scroll.hide();
        uint32_t rgb[MAX_LEDS], out[MAX_LEDS];
        int count = 0;
        allocations = 0;
        for (int frame = 0; frame < 200; ++frame)
            for (int row : {kRing, kStrip, kKeyboard}) {
                for (int i = 0; i < MAX_LEDS; ++i)
                    rgb[i] = frameColour(frame, row, i);
                rig.preview().publish(row, rgb, rig.leds(row));
                countAllocations = true;
                rig.preview().drained();
                if (rig.preview().take(row, out, &count)) rig.canvas->showPreview(row, out, count);
                countAllocations = false;
            }
        QCOMPARE(allocations.load(), 0L);
        QCOMPARE(rig.fan(kStrip)->cellMap()->ledColor(4), asColour(frameColour(199, kStrip, 4)));
    }

    // Drains come at most once per display refresh and once per frame of the show (20 ms),
    // the first at once.
    void drainPace_data() {
        QTest::addColumn<qint64>("since");
        QTest::addColumn<double>("hz");
        QTest::addColumn<int>("delay");
        QTest::newRow("first") << qint64(-1) << 60.0 << 0;
        QTest::newRow("60 Hz: the frame is longer") << qint64(5) << 60.0 << 15;
        QTest::newRow("144 Hz") << qint64(0) << 144.0 << 20;
        QTest::newRow("30 Hz: the refresh is longer") << qint64(10) << 30.0 << 24;
        QTest::newRow("due") << qint64(20) << 60.0 << 0;
        QTest::newRow("late") << qint64(500) << 60.0 << 0;
        QTest::newRow("rate unknown") << qint64(0) << 0.0 << 20;
        QTest::newRow("rate absurd") << qint64(0) << 1e9 << 20;
        QTest::newRow("slow screen") << qint64(0) << 1.0 << 1000;
    }
    void drainPace() {
        QFETCH(qint64, since);
        QFETCH(double, hz);
        QFETCH(int, delay);
        QCOMPARE(previewDrainDelayMs(since, hz), delay);
    }
};

QTEST_MAIN(TestLivePreview)
#include "tst_livepreview.moc"

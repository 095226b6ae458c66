// The timeline's widgets offscreen: how a block paints its LEDs, the ruler's wheel zoom, and
// mouse gestures on blocks and on the track (resize, move, scrub) reaching the model through
// the editor's rules.
#include "playback/cmd_compute.h"
#include "timeline/colorblock.h"
#include "timeline/timebar.h"
#include "timeline/timeruler.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace lw;

namespace {
void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}
void press(QWidget* w, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, modifiers);
}
void drag(QWidget* w, QPoint pos) {
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}
void hover(QWidget* w, QPoint pos) {
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}
// Timeline point x pixels into a block starting at blockX on row, 10 pixels below its top.
QPoint onBlock(int row, int blockX, int x) {
    return QPoint(blockX + x, ROW_HEIGHT * row + 1 + 10);
}
void release(QWidget* w, QPoint pos) {
    mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}
void wheel(QWidget* w, int delta) {
    QWheelEvent e(QPointF(100, 10), QPointF(100, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}
// What the widget itself paints over a magenta ground (no window background).
QImage renderOf(QWidget* w, QRect area) {
    QImage img(area.size(), QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    w->render(&img, QPoint(), QRegion(area), QWidget::DrawChildren);
    return img;
}
} // namespace

class TestTimelineWidgets : public QObject {
    Q_OBJECT
    std::unique_ptr<LightProject> p;

    // A TimeBar with row 0 (12 LEDs on box 0, port 0) holding blocks painted at xs.
    std::unique_ptr<TimeBar> timeBar(std::initializer_list<int> xs) {
        {
            auto d = p->writeDevices();
            d[0].Box = 0;
            d[0].Device = 0;
            d[0].LED_Num = 12;
            d[0].Product = FAMILY_36;
            d[0].DeviceType = 1;
        }
        p->deviceCount = 2;
        auto tb = std::make_unique<TimeBar>(*p);
        for (int x : xs) {
            tb->set_line_pos(x);
            for (int k = 0; k < 12; ++k) {
                tb->newblock(200, 10 * k, 0, k, 1);
                tb->save_color(200, 10 * k, 0, k, tb->editor().currentId(), 0, 0, 0, FAMILY_36);
            }
            tb->pushsave();
        }
        return tb;
    }
    QList<int> spans(int row) const {
        QList<int> s;
        auto r = p->readRow(row);
        for (int j = 1; j < r->block_id; ++j)
            s << r->b_x1[j] << r->b_x2[j];
        return s;
    }

private slots:
    void init() { p = std::make_unique<LightProject>(); }
    void cleanup() { p.reset(); }

    // A block of a 6-LED device: six stops at 0.16, 0.32 ... and, drawn on the track, red
    // near the top stops and blue near the bottom ones.
    void aBlockPaintsOneStopPerLed() {
        auto tb = timeBar({});
        tb->editor().setRowInfo(0, 2, 0, 0);
        tb->set_line_pos(5);
        for (int k = 0; k < 6; ++k) {
            const int r = k < 3 ? 250 : 0, b = k < 3 ? 0 : 250;
            tb->newblock(r, 0, b, k, 2);
            tb->save_color(r, 0, b, k, tb->editor().currentId(), 0, 0, 0, FAMILY_36);
        }
        uint32_t rgb[6];
        p->readBox(0).copyBlock(0, 1, rgb, 6);
        const QGradientStops stops = ColorBlock::gradient(2, rgb).stops();
        QCOMPARE(stops.size(), 6);
        for (int k = 0; k < 6; ++k) {
            QVERIFY(qFuzzyCompare(stops[k].first, 0.16 * (k + 1)));
            QCOMPARE(stops[k].second, QColor(k < 3 ? 250 : 0, 0, k < 3 ? 0 : 250));
        }
        tb->redLine()->hide();
        const QImage img = renderOf(tb.get(), QRect(0, 0, 100, 25));
        const QColor top = img.pixelColor(30, 1 + 5), bottom = img.pixelColor(30, 1 + 19);
        QVERIFY2(top.red() > 200 && top.blue() < 50, qPrintable(top.name()));
        QVERIFY2(bottom.blue() > 200 && bottom.red() < 50, qPrintable(bottom.name()));
        QCOMPARE(img.pixelColor(30, 2), QColor(255, 255, 255)); // the outline of a block being painted
    }

    void stopsByDeviceType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("stops");
        QTest::addColumn<double>("spacing");
        QTest::newRow("fan") << 1 << 12 << 0.083;
        QTest::newRow("strip") << 14 << 6 << 0.16;
        QTest::newRow("9 LEDs") << 3 << 9 << 0.1;
        QTest::newRow("18") << 4 << 18 << 0.05;
        QTest::newRow("30") << 5 << 30 << 0.03;
        QTest::newRow("36") << 16 << 36 << 0.027;
        QTest::newRow("54") << 17 << 54 << 0.018;
        QTest::newRow("24") << 19 << 24 << 0.041;
        QTest::newRow("memory") << 50 << 5 << 0.2;
        QTest::newRow("no device") << 100 << 0 << 0.0;
        QTest::newRow("keyboard has no block picture") << 20 << 0 << 0.0;
    }
    void stopsByDeviceType() {
        QFETCH(int, type);
        QFETCH(int, stops);
        QFETCH(double, spacing);
        int n = -1;
        double s = -1;
        QCOMPARE(ColorBlock::gradientFor(type, &n, &s), stops > 0);
        QCOMPARE(n, stops);
        QCOMPARE(s, spacing);
        const uint32_t rgb[ColorBlock::MAX_STOPS] = {};
        if (stops > 0) QCOMPARE(ColorBlock::gradient(type, rgb).stops().size(), stops);
    }

    void aBlockOfNoDeviceStaysBlank() {
        auto tb = timeBar({5});
        tb->editor().setRowInfo(0, DEVICE_TYPE_NONE, 0, 0);
        tb->redLine()->hide();
        const QImage img = renderOf(tb.get(), QRect(0, 0, 60, 24));
        for (int y = 2; y < 24; ++y)
            for (int x = 0; x < 60; ++x)
                QCOMPARE(img.pixelColor(x, y), QColor(40, 40, 40));
    }

    void theWheelZoomsBetweenItsLimits() {
        Time ruler;
        auto tb = timeBar({5});
        connect(&ruler, &Time::send_change_size, tb.get(), &TimeBar::change_block_size);
        QSignalSpy zooms(&ruler, &Time::send_change_size);
        for (int i = 0; i < 4; ++i)
            wheel(&ruler, 120);
        QCOMPARE(ruler.secondWidth(), 400);
        QCOMPARE(ruler.tickScale(), 16);
        QCOMPARE(ruler.zoomLevel(), 4);
        QCOMPARE(zooms.count(), 3);
        QCOMPARE(zooms.at(0), (QList<QVariant>{1, 2}));
        QCOMPARE(zooms.at(2), (QList<QVariant>{1, 8}));
        QCOMPARE(ruler.label(60)->x(), -7 + 60 * 400);
        QCOMPARE(p->zoom.load(), 8);
        QCOMPARE(spans(0), (QList<int>{5, 405})); // a 50-frame block is 400 pixels wide
        QCOMPARE(tb->block(0, 1).width, 400);
        QVERIFY(tb->width() >= stripEnd(8));

        wheel(&ruler, 120); // a fifth changes nothing
        QCOMPARE(ruler.secondWidth(), 400);
        QCOMPARE(zooms.count(), 3);
        QCOMPARE(p->zoom.load(), 8);

        wheel(&ruler, -120);
        QCOMPARE(ruler.secondWidth(), 200);
        QCOMPARE(zooms.last(), (QList<QVariant>{0, 4}));
        QCOMPARE(spans(0), (QList<int>{5, 205}));
    }

    void rulerPressPlacesTheLine() {
        Time ruler;
        auto tb = timeBar({});
        connect(&ruler, &Time::send_mouse_press, tb.get(), &TimeBar::receive_time_value);
        connect(tb.get(), &TimeBar::send_white_line_pos, &ruler, &Time::receive_pos);
        press(&ruler, QPoint(108, 5));
        QCOMPARE(tb->editor().lineX(), 107);
        QCOMPARE(tb->redLine()->x(), 107);
        QCOMPARE(ruler.linePos(), 107);
        QCOMPARE(ruler.marker()->x(), 101);
    }

    void resizingWithTheMouse() {
        auto tb = timeBar({5, 105});
        tb->edit_block(1, 0);
        QVERIFY(tb->block(0, 1).editing);
        hover(tb.get(), onBlock(0, 5, 47));
        QCOMPARE(tb->cursor().shape(), Qt::SizeHorCursor);
        const int steps = p->undo.undoCount();
        press(tb.get(), onBlock(0, 5, 47));
        drag(tb.get(), onBlock(0, 5, 81));
        QCOMPARE(tb->block(0, 1).width, 81); // drawn as dragged
        QCOMPARE(tb->durationLabel()->text(), QStringLiteral("1.62s")); // follows the drag
        release(tb.get(), onBlock(0, 5, 81));
        QCOMPARE(spans(0), (QList<int>{5, 87, 105, 155})); // rounded up to the grid
        QCOMPARE(tb->block(0, 1).width, 82);
        QCOMPARE(p->undo.undoCount(), steps + 1);
        QCOMPARE(checkConsistency(*p, 0), QString());

        press(tb.get(), onBlock(0, 5, 80)); // over the neighbour: stops at its start
        drag(tb.get(), onBlock(0, 5, 200));
        release(tb.get(), onBlock(0, 5, 200));
        QCOMPARE(spans(0), (QList<int>{5, 105, 105, 155}));
        QCOMPARE(tb->block(0, 1).width, 100);
        QCOMPARE(tb->durationLabel()->text(), QStringLiteral("2s"));
        QCOMPARE(checkConsistency(*p, 0), QString());
        hover(tb.get(), onBlock(0, 5, 60)); // away from the grip
        QCOMPARE(tb->cursor().shape(), Qt::ArrowCursor);
    }

    void aNarrowBlockCannotBeResized() {
        auto tb = timeBar({5, 105});
        tb->editor().resizeBlock(0, 2, 2);
        tb->edit_block(2, 0);
        QCOMPARE(tb->block(0, 2).width, 2);
        hover(tb.get(), onBlock(0, 105, 1));
        QVERIFY(tb->cursor().shape() != Qt::SizeHorCursor);
        press(tb.get(), onBlock(0, 105, 1));
        drag(tb.get(), onBlock(0, 105, 1));
        release(tb.get(), onBlock(0, 105, 1));
        QCOMPARE(spans(0), (QList<int>{5, 55, 105, 107}));
        // A block being edited that is wide enough has the grip.
        tb->edit_block(1, 0);
        QVERIFY(tb->block(0, 1).onResizeGrip(5 + 48));
        QVERIFY(!tb->block(0, 1).onResizeGrip(5 + 40));
    }

    void draggingMovesTheSelectedBlock() {
        auto tb = timeBar({5, 105});
        tb->edit_block(2, 0);
        QSignalSpy moves(tb.get(), &TimeBar::frameselectionmove);
        press(tb.get(), onBlock(0, 105, 10));
        drag(tb.get(), onBlock(0, 105, 111)); // the block's start would land at 206: snapped to 205
        QVERIFY(!tb->dropLabel()->isHidden());
        QVERIFY(!tb->guideLine()->isHidden());
        QCOMPARE(tb->dropLabel()->geometry(), QRect(205, 1, 50, ColorBlock::HEIGHT));
        QVERIFY(tb->editor().blockDrag());
        release(tb.get(), onBlock(0, 105, 111));
        QVERIFY(!tb->editor().blockDrag());
        QCOMPARE(moves.count(), 1);
        QCOMPARE(moves.first().first().toInt(), 205);
        QCOMPARE(spans(0), (QList<int>{5, 55, 205, 255}));
        QCOMPARE(tb->block(0, 2).x, 205);
        QCOMPARE(p->ledColour(0, 0, 2, 11), packRgb(200, 110, 0)); // the colours came along
    }

    // Mouse actions at pixel positions and what they do to the model: a press selects, a
    // press with Ctrl held toggles, a press between blocks selects nothing.
    void mouseActionsAtPixels() {
        auto tb = timeBar({5, 105, 205});
        press(tb.get(), onBlock(0, 105, 20));
        release(tb.get(), onBlock(0, 105, 20));
        QCOMPARE(tb->editor().currentId(), 2);
        QVERIFY(tb->block(0, 2).editing);
        QVERIFY(!tb->block(0, 1).editing);
        tb->pushsave();
        tb->editor().setCtrlMode(true); // Ctrl held
        for (int x : {10, 210, 10}) {
            press(tb.get(), QPoint(x, 12), Qt::ControlModifier);
            release(tb.get(), QPoint(x, 12));
        }
        QVERIFY(!tb->editor().isSelected(0, 1));
        QVERIFY(!tb->editor().isSelected(0, 2));
        QVERIFY(tb->editor().isSelected(0, 3));
        // Ctrl let go: the next press lets the picks go and selects as a plain press does.
        press(tb.get(), onBlock(0, 5, 20));
        release(tb.get(), onBlock(0, 5, 20));
        QVERIFY(!tb->editor().ctrlMode());
        QVERIFY(!tb->editor().isSelected(0, 3));
        QCOMPARE(tb->editor().currentId(), 1);
        QVERIFY(tb->block(0, 1).editing);
        QVERIFY(!tb->blockAt(QPoint(80, 12)).valid()); // between blocks
        QVERIFY(!tb->blockAt(QPoint(30, 24)).valid()); // below the block, on the separator
        QCOMPARE(tb->blockAt(QPoint(55, 12)).blockId, 1); // the last pixel of block 1's outline
    }

    void theTrackPaintsRowsAndMotionMarkers() {
        auto tb = timeBar({5, 105});
        p->writeRow(0)->block_motion[2] = 1;
        tb->openproject(0); // redraws the row from the model
        tb->redLine()->hide();
        const QImage img = renderOf(tb.get(), QRect(0, 0, 200, 60));
        QCOMPARE(img.pixelColor(80, 10), QColor(40, 40, 40));
        QCOMPARE(img.pixelColor(80, 25), QColor(100, 100, 100)); // separator below row 0
        QCOMPARE(img.pixelColor(80, 26), QColor(100, 100, 100));
        QCOMPARE(img.pixelColor(80, 27), QColor(40, 40, 40));
        QCOMPARE(img.pixelColor(80, 50), QColor(100, 100, 100));
        QCOMPARE(img.pixelColor(30, 2), QColor(120, 120, 120)); // a committed block's outline
        QVERIFY(img.pixelColor(30, 12) != QColor(40, 40, 40));
        // The Motion marker: 5 pixels of white over the row's top, at block 2's start only.
        const QColor marked = img.pixelColor(107, 0), beside = img.pixelColor(111, 0);
        QVERIFY2(marked.red() > 120 && marked.red() < 170, qPrintable(marked.name()));
        QCOMPARE(beside, QColor(40, 40, 40));
        QCOMPARE(img.pixelColor(7, 0), QColor(40, 40, 40));
    }

    // Play: the clock's frames reach cmd_compute on the playback thread, whose signals come
    // back here queued.
    void playingReachesThePlaybackThread() {
        auto tb = timeBar({});
        tb->set_line_pos(5);
        for (int k = 0; k < 12; ++k) { // a long block, painted as the canvas would
            tb->newblock(9, 9, 9, k, 1);
            tb->save_color(9, 9, 9, k, tb->editor().currentId(), 0, 0, 0, FAMILY_36);
        }
        tb->editor().resizeBlock(0, 1, 2000, false);
        QList<int> ons;
        QThread* seenOn = nullptr;
        QObject here;
        connect(tb->playback(), &cmd_compute::send_cmd36, &here, [&](int box, int port, int id, int on, int) {
            if (box == 0 && port == 0 && id == 1 && on == 1) ons << id;
            seenOn = QThread::currentThread();
        });
        QVERIFY(tb->playback()->thread() != QThread::currentThread());
        tb->pushstart(); // commits the block first
        QCOMPARE(p->blockCount(0), 2);
        QVERIFY(tb->editor().isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(ons.size() >= 5, 5000);
        QCOMPARE(seenOn, QThread::currentThread());
        QVERIFY(tb->redLine()->x() > 5);
        tb->pushstop();
        QVERIFY(!tb->editor().isPlaying());
        QCOMPARE((tb->redLine()->x() - 5) % 2, 0); // stopped on the grid
    }

    void scrubbingTheLine() {
        auto tb = timeBar({5});
        tb->set_line_pos(21);
        QSignalSpy frames(tb.get(), &TimeBar::send_move_frame);
        press(tb.get(), QPoint(23, 30)); // within 5 pixels of the line, on row 1
        QVERIFY(tb->editor().lineGrabbed());
        QCOMPARE(tb->editor().currentRow(), 1);
        drag(tb.get(), QPoint(40, 30));
        drag(tb.get(), QPoint(44, 30));
        release(tb.get(), QPoint(44, 30));
        QVERIFY(!tb->editor().lineGrabbed());
        QCOMPARE(frames.count(), 2);
        QCOMPARE(frames.at(0).first().toInt(), 39); // 40 is halfway between 39 and 41
        QCOMPARE(frames.at(1).first().toInt(), 43);
        QCOMPARE(tb->redLine()->x(), 43);
        QCOMPARE(p->redLineX.load(), 43);
        press(tb.get(), QPoint(200, 30)); // far from the line: no grab
        drag(tb.get(), QPoint(300, 30));
        QCOMPARE(frames.count(), 2);
    }
};

QTEST_MAIN(TestTimelineWidgets)
#include "tst_timeline_widgets.moc"

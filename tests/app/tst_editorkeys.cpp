// The editor's keys, sent to the main window as a user types them (offscreen).
#include "core/appglobals.h"
#include "app/dialogs.h"
#include "app/mainwindow.h"
#include "layout/controller_view.h"

#include <QPushButton>
#include "core/lightproject.h"
#include "timeline/timebar.h"

#include "timeline/timeruler.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QtTest>

using namespace lw;

class TestEditorKeys : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> w;
    LightProject& p = LightProject::instance();

    TimelineEditor& editor() { return w->timeBar()->editor(); }
    int line() { return editor().lineX(); }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(w.get(), Qt::Key(k), m);
    }
    // The mouse through the window, so each event reaches whatever lies under the pointer.
    QPoint onTrack(int x, int row) { return w->timeBar()->mapTo(w.get(), QPoint(x, ROW_HEIGHT * row + 10)); }
    QPoint onRuler(int x) { return w->findChild<Time*>()->mapTo(w.get(), QPoint(x, 10)); }
    void press(QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::mousePress(w->windowHandle(), Qt::LeftButton, m, at);
    }
    void moveTo(QPoint at) { QTest::mouseMove(w->windowHandle(), at); }
    void release(QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, m, at);
    }
    void click(QPoint at, Qt::KeyboardModifiers m = Qt::NoModifier) {
        press(at, m);
        release(at, m);
    }
    QList<int> spans(int row) {
        QList<int> s;
        auto r = p.readRow(row);
        for (int j = 1; j < r->block_id; ++j)
            s << r->b_x1[j] << r->b_x2[j];
        return s;
    }

private slots:
    void initTestCase() {
        AppPaths paths = computeAppPaths(qEnvironmentVariable("LW_BIN_DIR"));
        paths.settingsDir = dir.path();
        paths.fanIniPath = dir.filePath("Fanpositionini.ini");
        setAppPaths(paths);
    }

    // Three 12-LED fans on box 0; row 0 holds blocks 5..55 and 75..125.
    void init() {
        p.reset();
        w = std::make_unique<MainWindow>();
        {
            auto d = p.writeDevices();
            for (int r = 0; r < 3; ++r) {
                d[r].Box = 0;
                d[r].Device = r;
                d[r].Product = 1;
                d[r].DeviceType = 1;
                d[r].LED_Num = 12;
            }
        }
        p.deviceCount = 3;
        {
            auto r = p.writeRow(0);
            r->b_x1[1] = 5;
            r->b_x2[1] = 55;
            r->b_x1[2] = 75;
            r->b_x2[2] = 125;
            r->block_id = 3;
        }
        for (int r = 0; r < 3; ++r) w->timeBar()->openproject(r);
        w->timeBar()->receive_fan_Num(0);
        w->controllerView()->hide(); // the set-up page would lie over the timeline
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    void cleanup() {
        if (editor().isPlaying()) w->timeBar()->pushstop();
        w.reset();
    }

    void rightStopsAt3025() {
        QCOMPARE(line(), 5);
        for (int i = 0; i < 1515; ++i) key(Qt::Key_Right);
        QCOMPARE(line(), 3025);
        key(Qt::Key_Right);
        QCOMPARE(line(), 3025);
        key(Qt::Key_Left);
        QCOMPARE(line(), 3023);
        key(Qt::Key_Home);
        QCOMPARE(line(), 5);
        key(Qt::Key_Left);
        QCOMPARE(line(), 5);
    }

    void blockEdges() {
        const int right[] = {55, 75, 125, 125};
        for (int expected : right) {
            key(Qt::Key_Right, Qt::ShiftModifier);
            QCOMPARE(line(), expected);
        }
        const int left[] = {75, 55, 5, 5};
        for (int expected : left) {
            key(Qt::Key_Left, Qt::ShiftModifier);
            QCOMPARE(line(), expected);
        }
        key(Qt::Key_End);
        QCOMPARE(line(), 125);
        key(Qt::Key_Down); // row 1 is empty: End does nothing there
        key(Qt::Key_Home);
        key(Qt::Key_End);
        QCOMPARE(line(), 5);
    }

    void rows() {
        key(Qt::Key_Up);
        QCOMPARE(editor().currentRow(), 0);
        key(Qt::Key_Down);
        QCOMPARE(editor().currentRow(), 1);
        key(Qt::Key_Down);
        QCOMPARE(editor().currentRow(), 2);
        key(Qt::Key_Down);
        QCOMPARE(editor().currentRow(), 2);
        key(Qt::Key_Up);
        QCOMPARE(editor().currentRow(), 1);
    }

    void deleteWithNothingSelected() {
        QVERIFY(!p.edit_pending);
        key(Qt::Key_Delete);
        QCOMPARE(p.blockCount(0), 3);
        QCOMPARE(p.undo.undoCount(), 0);
    }

    void deleteSelectedBlock() {
        w->timeBar()->edit_block(2, 0);
        QVERIFY(p.edit_pending);
        key(Qt::Key_Delete);
        QCOMPARE(p.blockCount(0), 2);
        QCOMPARE(line(), 55); // the end of the row's last block
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.blockCount(0), 3);
        QCOMPARE(checkConsistency(p, 0), QString());
    }

    void onlySpaceActsWhilePlaying() {
        key(Qt::Key_Space);
        QVERIFY(editor().isPlaying());
        w->timeBar()->edit_block(2, 0);
        const int undoSteps = p.undo.undoCount();
        const int row = editor().currentRow();
        key(Qt::Key_Delete);
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Down);
        key(Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(p.blockCount(0), 3);
        QCOMPARE(p.undo.undoCount(), undoSteps);
        QCOMPARE(editor().currentRow(), row);
        key(Qt::Key_Space);
        QVERIFY(!editor().isPlaying());
    }

    // The canvas's scroll area would take the arrows for itself; the window takes them first.
    void arrowsFromInsideTheWindow() {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w->canvasArea(), Qt::Key_Right);
        QCOMPARE(line(), 7);
        QTest::keyClick(w->timelineArea(), Qt::Key_Right);
        QCOMPARE(line(), 9);
    }

    // A block still being painted plays at once from the play button.
    void playButtonCommitsThePaintedBlock() {
        p.clearAllBlocks();
        w->timeBar()->openproject(0);
        w->timeBar()->newblock(255, 0, 0, 0, 1);
        w->timeBar()->save_color(255, 0, 0, 0, 1, 0, 0, 0, 1);
        QCOMPARE(p.blockCount(0), 1); // pending, not counted yet
        QTest::mouseClick(w->playButton(), Qt::LeftButton);
        QCOMPARE(p.blockCount(0), 2);
        QVERIFY(editor().isPlaying());
        QTest::mouseClick(w->playButton(), Qt::LeftButton);
        QVERIFY(!editor().isPlaying());
    }

    // A press on the ruler near the line grabs it only until the button is let go; a drag
    // from the ruler scrubs.
    void theRulerLetsTheLineGo() {
        click(onRuler(8)); // within reach of the line at 5
        QVERIFY(!editor().lineGrabbed());
        click(onRuler(108));
        QCOMPARE(line(), 107);
        press(onRuler(108));
        moveTo(onRuler(150));
        moveTo(onRuler(200));
        QCOMPARE(line(), 199);
        release(onRuler(200));
        QVERIFY(!editor().lineGrabbed());
        press(onTrack(600, 1)); // a drag on a track far from the line moves nothing
        moveTo(onTrack(700, 1));
        release(onTrack(700, 1));
        QCOMPARE(line(), 199);
    }

    // However a block drag ends, the timeline is free again afterwards.
    void aBlockDragAlwaysEnds_data() {
        QTest::addColumn<int>("interruption");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("Down") << int(Qt::Key_Down) << QList<int>{5, 55, 75, 125};
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << QList<int>{5, 55, 75, 125};
    }
    void aBlockDragAlwaysEnds() {
        QFETCH(int, interruption);
        QFETCH(QList<int>, after);
        editor().set_undo_list();
        click(onTrack(100, 0)); // selects block 2
        press(onTrack(100, 0));
        moveTo(onTrack(150, 0));
        moveTo(onTrack(200, 0));
        QVERIFY(editor().blockDrag());
        key(interruption, interruption == Qt::Key_Z ? Qt::ControlModifier : Qt::NoModifier);
        release(onTrack(200, 0));
        QVERIFY(!editor().blockDrag());
        QVERIFY(w->timeBar()->dropLabel()->isHidden());
        QCOMPARE(spans(0), after); // the row changed under the drag: nothing is dropped
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        key(Qt::Key_Home);
        QCOMPARE(line(), 5);
    }

    // A block of another row resized with the mouse: Ctrl+Z takes back that row.
    void resizeOnAnotherRowIsUndone() {
        {
            auto r = p.writeRow(1);
            r->b_x1[1] = 5;
            r->b_x2[1] = 55;
            r->block_id = 2;
        }
        w->timeBar()->openproject(1);
        QTest::keyPress(w.get(), Qt::Key_Control, Qt::ControlModifier);
        click(onTrack(30, 1), Qt::ControlModifier); // selects row 1's block
        click(onTrack(600, 0), Qt::ControlModifier); // row 0 becomes current
        QCOMPARE(editor().currentRow(), 0);
        press(onTrack(53, 1), Qt::ControlModifier); // the block's right edge, Ctrl still held
        moveTo(onTrack(70, 1));
        moveTo(onTrack(90, 1));
        release(onTrack(90, 1), Qt::ControlModifier);
        QTest::keyRelease(w.get(), Qt::Key_Control, Qt::NoModifier);
        QCOMPARE(spans(1), (QList<int>{5, 91}));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(spans(1), (QList<int>{5, 55}));
        QCOMPARE(spans(0), (QList<int>{5, 55, 75, 125}));
    }

    // Ctrl+V of the recovery store (filled by a move) is one undo step, and with Ctrl+Z held
    // Ctrl+V pastes the recovery store even when the clipboard is filled.
    void pastingTheRecoveryStore() {
        click(onTrack(100, 0));
        press(onTrack(100, 0)); // block 2, grabbed 25 pixels into it
        moveTo(onTrack(150, 0));
        moveTo(onTrack(200, 0));
        release(onTrack(200, 0));
        QCOMPARE(spans(0), (QList<int>{5, 55, 175, 225}));
        QVERIFY(editor().clipboard().empty());
        const int steps = p.undo.undoCount();
        key(Qt::Key_End);
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(spans(0), (QList<int>{5, 55, 175, 225, 225, 275}));
        QCOMPARE(p.undo.undoCount(), steps + 1);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(spans(0), (QList<int>{5, 55, 175, 225}));

        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(int(editor().clipboard().size()), 2);
        QTest::keyPress(w.get(), Qt::Key_Z, Qt::ControlModifier); // undoes the move, and stays held
        QCOMPARE(spans(0), (QList<int>{5, 55, 75, 125}));
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(spans(0), (QList<int>{5, 55, 75, 125, 125, 175})); // one block: the recovery store
        QTest::keyRelease(w.get(), Qt::Key_Z, Qt::ControlModifier);
    }

    // Z let go while another window had the keyboard: the next Ctrl+Z still undoes.
    void zReleasedElsewhere() {
        editor().set_undo_list();
        editor().set_undo_list();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyPress(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.undo.undoCount(), 1);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyPress(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.undo.undoCount(), 0);
    }

    // The "Timeline" caption and the block-length selector leave the ruler's labels visible.
    void theCaptionLeavesTheRulerFree() {
        const QRect ruler = w->findChild<QScrollArea*>(QStringLiteral("rulerArea"))->geometry();
        for (QWidget* item : {static_cast<QWidget*>(w->findChild<QLabel*>(QStringLiteral("addtextlbl"))),
                              static_cast<QWidget*>(w->findChild<QComboBox*>(QStringLiteral("blocktime")))}) {
            QVERIFY(item);
            const QRect r(item->mapTo(w.get(), QPoint()), item->size());
            QVERIFY2(!ruler.intersects(r), qPrintable(QStringLiteral("%1 covers the ruler from x %2")
                                                          .arg(item->objectName())
                                                          .arg(r.x() - ruler.x())));
        }
    }

    void escapeAsksToClose() {
        key(Qt::Key_Escape);
        QVERIFY(w->saveQuestion()->isVisible());
    }
};

QTEST_MAIN(TestEditorKeys)
#include "tst_editorkeys.moc"

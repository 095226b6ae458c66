// The editor's keys, sent to the main window as a user types them (offscreen).
#include "app/appglobals.h"
#include "app/dialogs.h"
#include "app/mainwindow.h"

#include <QPushButton>
#include "timeline/lightproject.h"
#include "timeline/timebar.h"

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

    void escapeAsksToClose() {
        key(Qt::Key_Escape);
        QVERIFY(w->saveQuestion()->isVisible());
    }
};

QTEST_MAIN(TestEditorKeys)
#include "tst_editorkeys.moc"

/*
 * Checks the window rules one by one: the accepted window width and height, the table that turns a
 * list index into a block unit, and QuitFlow. QuitFlow works as a small state machine.
 * requestClose or requestReturn first asks for ShowQuestion, then answer takes the dialog's code
 * (1 save, 2 no, 3 cancel). After a save is asked for, saveEnded or saveCancelled decides what
 * happens next.
 */
#include "app/windowrules.h"

#include <QtTest>

using namespace lw;
using A = QuitFlow::Action;
Q_DECLARE_METATYPE(lw::QuitFlow::Action)

class TestWindowRules : public QObject {
    Q_OBJECT
private slots:
    void edges() {
        // With 1200 as the second argument, any width up to 1000 gives 1200, while 1001 and above
        // stays as it is.
        QCOMPARE(acceptWidth(900, 1200), 1200);
        QCOMPARE(acceptWidth(1000, 1200), 1200);
        QCOMPARE(acceptWidth(1001, 1200), 1001);
        QCOMPARE(acceptWidth(1500, 1200), 1500);
        // The same holds for height with 800: any height up to 700 gives 800, while 701 and above
        // stays as it is.
        QCOMPARE(acceptHeight(650, 800), 800);
        QCOMPARE(acceptHeight(700, 800), 800);
        QCOMPARE(acceptHeight(701, 800), 701);
        QCOMPARE(acceptHeight(900, 800), 900);
    }

    void blockUnits() {
        // Indices 0 to 5 map to these units, and any index outside that range, such as 6 or -1,
        // gives 0.
        const int expected[] = {1, 5, 10, 15, 20, 25};
        for (int i = 0; i < 6; ++i) QCOMPARE(blockUnitForIndex(i), expected[i]);
        QCOMPARE(blockUnitForIndex(6), 0);
        QCOMPARE(blockUnitForIndex(-1), 0);
    }

    void quitting_data() {
        QTest::addColumn<bool>("savedOnce");
        QTest::addColumn<int>("code");
        QTest::addColumn<A>("afterAnswer");
        QTest::addColumn<bool>("saveOk");
        QTest::addColumn<A>("afterSave");
        // Each row follows one close with no earlier save: the answer code, the action it yields,
        // whether the save worked, and the action once saveEnded reports that result.
        QTest::newRow("yes, save works") << false << 1 << A::Save << true << A::Close;
        QTest::newRow("yes, save fails") << false << 1 << A::Save << false << A::None;
        QTest::newRow("no") << false << 2 << A::Close << true << A::None;
        QTest::newRow("cancel, then a plain save") << false << 3 << A::HideQuestion << true << A::None;
    }
    void quitting() {
        QFETCH(bool, savedOnce);
        QFETCH(int, code);
        QFETCH(A, afterAnswer);
        QFETCH(bool, saveOk);
        QFETCH(A, afterSave);
        QuitFlow flow;
        QCOMPARE(flow.requestClose(savedOnce), A::ShowQuestion);
        QCOMPARE(flow.answer(code), afterAnswer);
        // Answer 2 closes at once and no save follows, so saveEnded is checked only on the other
        // paths.
        if (afterAnswer != A::Close) QCOMPARE(flow.saveEnded(saveOk), afterSave);
    }

    void savedOnceClosesAtOnce() {
        QuitFlow flow;
        QCOMPARE(flow.requestClose(true), A::Close);
    }

    void returning() {
        QuitFlow flow;
        QCOMPARE(flow.requestReturn(), A::ShowQuestion);
        QVERIFY(flow.returnUsed());
        // Answer 2 on a return goes back to setup and clears the pending return. Answer 1 instead
        // waits for a successful save before returning.
        QCOMPARE(flow.answer(2), A::ReturnToSetup);
        QVERIFY(!flow.returnPending());

        QCOMPARE(flow.requestReturn(), A::ShowQuestion);
        QCOMPARE(flow.answer(1), A::Save);
        QCOMPARE(flow.saveEnded(true), A::ReturnToSetup);

        QCOMPARE(flow.requestReturn(), A::ShowQuestion);
        QCOMPARE(flow.answer(3), A::HideQuestion);
        QVERIFY(!flow.returnPending());
        QCOMPARE(flow.saveEnded(true), A::None); // a later save stays on the editor
    }

    // Cancelling the file dialog drops the exit request, so a later successful save keeps the
    // window open.
    void cancelledFileDialogForgetsTheQuit() {
        QuitFlow flow;
        flow.requestClose(false);
        QCOMPARE(flow.answer(1), A::Save);
        flow.saveCancelled();
        QVERIFY(!flow.exitRequested());
        QCOMPARE(flow.saveEnded(true), A::None);
    }
};

QTEST_GUILESS_MAIN(TestWindowRules)
#include "tst_windowrules.moc"

// The main window driven as a user would, offscreen, with the real project worker.
#include "app/appglobals.h"
#include "app/dialogs.h"
#include "app/mainwindow.h"
#include "layout/controller_view.h"

#include <QComboBox>
#include <QScrollArea>
#include <QtTest>

#include "timeline/lightproject.h"

class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    static void clickAnswer(MainWindow& w, int code) {
        QVERIFY(w.saveQuestion()->isVisible());
        QTest::mouseClick(w.saveQuestion()->button(code), Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        lw::AppPaths p = lw::computeAppPaths(qEnvironmentVariable("LW_BIN_DIR"));
        p.settingsDir = dir.path();
        p.fanIniPath = dir.filePath("Fanpositionini.ini");
        p.documentsDir = dir.filePath("Documents");
        lw::setAppPaths(p);
    }

    void quitWithoutSaving() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.message_dialog();
        clickAnswer(w, 2);
        QVERIFY(!w.isVisible());
    }

    void cancelStays() {
        MainWindow w;
        w.show();
        w.message_dialog();
        clickAnswer(w, 3);
        QVERIFY(w.isVisible());
        QVERIFY(!w.saveQuestion()->isVisible());
        QVERIFY(!w.quitFlow().exitRequested());
    }

    void returnToTheSetupPage() {
        MainWindow w;
        w.show();
        w.controllerView()->hide(); // as after a confirmed set-up
        w.slotMenu_New();
        clickAnswer(w, 3);
        QVERIFY(!w.controllerView()->isVisible());
        w.slotMenu_New();
        clickAnswer(w, 2);
        QVERIFY(w.controllerView()->isVisible());
        QVERIFY(w.isVisible());
    }

    void failedSaveKeepsTheWindow() {
        MainWindow w;
        w.setFileChooser([&](const QString&, const QString&, bool) { return dir.filePath("no/such/folder/show.db"); });
        w.show();
        w.message_dialog();
        clickAnswer(w, 1);
        QTRY_VERIFY(w.findChild<QWidget*>("problem"));
        QTRY_VERIFY(!w.loadingView()->isVisible());
        QVERIFY(w.isVisible());
        QVERIFY(!lw::savedOnce);
    }

    void systemCloseAsksToo() {
        MainWindow w;
        w.show();
        w.close();
        QVERIFY(w.isVisible());
        QVERIFY(w.saveQuestion()->isVisible());
    }

    void edgeDrags() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(1199, 400));
        QMouseEvent move1(QEvent::MouseMove, QPoint(900, 400), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &move1);
        QCOMPARE(w.width(), 1200);
        QMouseEvent move2(QEvent::MouseMove, QPoint(1050, 400), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &move2);
        QCOMPARE(w.width(), 1050);
        QCOMPARE(w.timelineArea()->width(), 1050 - 182);
        QCOMPARE(w.canvasArea()->width(), 1050 - 400);
        QMouseEvent move3(QEvent::MouseMove, QPoint(1000, 400), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &move3);
        QCOMPARE(w.width(), 1050); // 1000 is below 1001: the last accepted width stays
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(1000, 400));

        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(500, 799));
        QMouseEvent down(QEvent::MouseMove, QPoint(500, 700), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &down);
        QCOMPARE(w.height(), 800);
        QMouseEvent down2(QEvent::MouseMove, QPoint(500, 701), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &down2);
        QCOMPARE(w.height(), 701);
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(500, 701));
    }

    void languageSwitch() {
        MainWindow w;
        auto* open = w.findChild<QPushButton*>("openbtn");
        QCOMPARE(open->text(), QString("Open"));
        w.chnage_language(4);
        QVERIFY2(w.loadedLanguageFile().endsWith("Language/ko.qm"), qPrintable(w.loadedLanguageFile()));
        QCOMPARE(w.languageIndex(), 4);
        QVERIFY(open->text() != QString("Open"));
        QCOMPARE(w.findChild<QPushButton*>("openbtn"), open); // relabelled, not rebuilt
        w.chnage_language(99); // refused, the language stays
        QCOMPARE(w.languageIndex(), 4);
        w.chnage_language(0);
        QCOMPARE(open->text(), QString("Open"));
    }

    void autoModeButtonTwice() {
        MainWindow w;
        auto* six = w.findChild<QPushButton*>("6");
        const QString first = six->styleSheet();
        QVERIFY(first.contains("auto_off.png")); // Add Object starts off
        QTest::mouseClick(six, Qt::LeftButton);
        QVERIFY(six->styleSheet() != first);
        QVERIFY(six->styleSheet().contains("auto_on.png"));
        QTest::mouseClick(six, Qt::LeftButton);
        QCOMPARE(six->styleSheet(), first);
    }

    void blockTimeSelector() {
        MainWindow w;
        QCOMPARE(w.blockTimeBox()->currentIndex(), 5);
        QCOMPARE(w.blockTimeBox()->count(), 6);
        w.send_block_value(2);
        QCOMPARE(lw::LightProject::instance().block_unit.load(), 10);
        w.send_block_value(9);
        QCOMPARE(lw::LightProject::instance().block_unit.load(), 0);
        w.send_block_value(5);
    }

    // Last: once a save has run, quitting closes at once.
    void saveThenQuit() {
        MainWindow w;
        const QString file = dir.filePath("show.db");
        w.setFileChooser([&](const QString&, const QString&, bool) { return file; });
        w.show();
        w.message_dialog();
        clickAnswer(w, 1);
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(QFile::exists(file));
        QVERIFY(lw::savedOnce);

        MainWindow again;
        again.show();
        again.message_dialog();
        QVERIFY(!again.isVisible());
        QVERIFY(!again.saveQuestion()->isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

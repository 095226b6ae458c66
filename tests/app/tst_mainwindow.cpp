// The main window driven as a user would, offscreen, with the real project worker.
#include "core/appglobals.h"
#include "app/dialogs.h"
#include "app/mainwindow.h"
#include "devices/devicesetup.h"
#include "layout/controller_view.h"
#include "layout/devicecanvas.h"
#include "layout/warning_view.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QtTest>

#include <functional>

#include "core/lightproject.h"

// Each private slot is one test, run in the order written, and all of them share one process. So
// the settings files under dir and the process-wide lw::savedOnce and LightProject state carry
// over from one test to the next. saveThenQuit has to stay last because it leaves savedOnce set.
class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Codes as the tests use them: 1 saves first, 2 goes on without saving, 3 cancels. A failed
    // QVERIFY here returns only from this helper, not from the calling test.
    static void clickAnswer(MainWindow& w, int code) {
        QVERIFY(w.saveQuestion()->isVisible());
        QTest::mouseClick(w.saveQuestion()->button(code), Qt::LeftButton);
    }

    // Runs act on the modal dialog once it is up (the dialog's own event loop runs it).
    static void whenDialogShows(std::function<void(QWidget*)> act) {
        // Clicking the button that opens a modal dialog blocks inside the dialog's own event loop,
        // so this timer fires from there. It checks every 50 ms and re-arms itself until a modal
        // widget exists.
        QTimer::singleShot(50, [act] {
            if (QWidget* dialog = QApplication::activeModalWidget())
                act(dialog);
            else
                whenDialogShows(act);
        });
    }

    // Returns an empty string when the key is absent, because an invalid QVariant converts to "".
    static QString fanIniValue(const QString& key) {
        return QSettings(lw::appPaths().fanIniPath, QSettings::IniFormat).value(key).toString();
    }

private slots:
    void initTestCase() {
        // Starts from the paths derived from the build's binary directory, then moves settings,
        // both ini files and Documents into the temporary directory, so every test reads and
        // writes only there.
        lw::AppPaths p = lw::computeAppPaths(qEnvironmentVariable("LW_BIN_DIR"));
        p.settingsDir = dir.path();
        p.fanIniPath = dir.filePath("Fanpositionini.ini");
        p.boxIniPath = dir.filePath("BoxInformatin.ini");
        p.documentsDir = dir.filePath("Documents");
        lw::setAppPaths(p);
    }

    // A name typed without ".db" in the save dialog is saved with it (so the open dialog's
    // filter shows it); a name that has it in any case keeps it as typed.
    void typedNameGetsTheSuffix_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "typed-show" << "typed-show.db";
        QTest::newRow("upper-case suffix") << "Typed-Show.DB" << "Typed-Show.DB";
    }
    // The callback is armed before the click because QTest::mouseClick does not return until the
    // modal save dialog has closed.
    void typedNameGetsTheSuffix() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        bool sawDialog = false;
        whenDialogShows([&](QWidget* dialog) {
            sawDialog = qobject_cast<QFileDialog*>(dialog) != nullptr;
            // If no line edit named fileNameEdit exists, the dialog is closed so the click can
            // return; sawDialog still records whether it was a QFileDialog.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!name) {
                dialog->close();
                return;
            }
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(w.findChild<QPushButton*>("savebtn"), Qt::LeftButton);
        QVERIFY(sawDialog);
        // The typed name has no folder, so the file lands in the folder the dialog started in,
        // taken here as the default project folder.
        const QString folder = lw::defaultProjectFolder();
        QTRY_VERIFY(!w.loadingView()->isVisible());
        // On failure, the message lists the files that were actually written there.
        QTRY_VERIFY2(QFileInfo::exists(folder + "/" + written),
                     qPrintable(QDir(folder).entryList(QDir::Files).join(", ")));
        // For "no suffix" the bare name must not exist. For the upper-case row typed equals
        // written, so this check passes trivially.
        QVERIFY(!QFileInfo::exists(folder + "/" + typed) || typed == written);
        QTRY_VERIFY(lw::savedOnce); // set on this thread once the save ended
        // Reset so that later tests, such as failedSaveKeepsTheWindow, start with savedOnce false.
        lw::savedOnce = false;
    }

    // A language whose file is missing leaves the language in force, on screen and stored.
    void missingTranslationKeepsTheLanguage() {
        const lw::AppPaths real = lw::appPaths();
        QTemporaryDir partial;
        QVERIFY(QDir(partial.path()).mkpath("Language"));
        for (const char* file : {"Language/en.qm", "Language/fr.qm"})
            QVERIFY(QFile::copy(real.languageDir + file, partial.filePath(file)));
        lw::AppPaths paths = real;
        // The trailing "/" is needed because language paths are built by plain concatenation, as
        // real.languageDir + file shows above.
        paths.languageDir = partial.path() + "/";
        lw::setAppPaths(paths);
        struct Restore {
            lw::AppPaths paths;
            ~Restore() { lw::setAppPaths(paths); }
        } restore{real};
        {
            MainWindow w;
            w.show();
            auto* open = w.findChild<QPushButton*>("openbtn");
            w.showsettingview();
            // In the settings view the language buttons are named by index: "6" French, "4"
            // Korean, "0" English.
            QTest::mouseClick(w.settingsView()->findChild<QPushButton*>("6"), Qt::LeftButton); // fr
            const QString french = open->text();
            QVERIFY(french != "Open");
            QCOMPARE(fanIniValue("/Language"), QString("6"));
            QTest::mouseClick(w.settingsView()->findChild<QPushButton*>("4"), Qt::LeftButton); // ko, missing
            // A refused switch must leave the labels, the index, the highlighted button and the
            // stored "/Language" value all at French.
            QCOMPARE(open->text(), french);
            QCOMPARE(w.languageIndex(), 6);
            QCOMPARE(w.settingsView()->languageButton(6)->styleSheet(), QString(lw::STYLE_SETTING_CHOSEN));
            QCOMPARE(fanIniValue("/Language"), QString("6"));
            QTest::mouseClick(w.settingsView()->findChild<QPushButton*>("0"), Qt::LeftButton);
            QCOMPARE(open->text(), QString("Open"));
        }
    }

    // Without hardware: "Continue with the virtual rig" is remembered, so the next start opens
    // straight onto the canvas; the set-up page keeps a way back to real hardware.
    void virtualRigIsRemembered() {
        // Without "--virtual-rig", and with no rig remembered yet, the transport set-up fails, so
        // the page shows its scan warning.
        QVERIFY(!lw::setupDeviceTransport({"Lumaweave"})); // no rig asked for: the USB stack
        {
            MainWindow w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            Controller_view* page = w.controllerView();
            QVERIFY(page->isVisible());
            QTRY_VERIFY(page->warningView()->isVisible());
            QCOMPARE(page->warningView()->message(), QString("Could not search controller."));
            QVERIFY(!page->realHardwareButton()->isVisible());
            QTest::mouseClick(page->warningView()->virtualRigButton(), Qt::LeftButton);
            // The choice is stored once the scan has run, so it is waited for before the ini file
            // is read.
            page->waitForScan();
            QCOMPARE(fanIniValue(lw::VIRTUAL_RIG_KEY), QString("default"));
            QVERIFY(page->realHardwareButton()->isVisible());
            QVERIFY(page->isVisible()); // nothing confirmed yet: the page asks
            page->edit_box(0);
            page->currentIndex(1, 1);
            QTest::mouseClick(page->doneButton(), Qt::LeftButton);
            QVERIFY(!page->isVisible());
            QVERIFY(w.canvas()->rowCount() > 0);
        }
        {
            // The next start: the rig at once, and the confirmed set-up on the canvas.
            QVERIFY(lw::setupDeviceTransport({"Lumaweave"}));
            MainWindow w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(!w.controllerView()->isVisible());
            QVERIFY(w.canvas()->rowCount() > 0);
            // Back to the set-up page, and from there to real hardware.
            QTest::mouseClick(w.findChild<QPushButton*>("newbtn"), Qt::LeftButton);
            // Answer 2 on the question raised by New leads to the set-up page.
            clickAnswer(w, 2);
            Controller_view* page = w.controllerView();
            QVERIFY(page->isVisible());
            QVERIFY(page->realHardwareButton()->isVisible());
            // Going back to real hardware stores "0" and brings back the scan warning, because no
            // hardware is present.
            QTest::mouseClick(page->realHardwareButton(), Qt::LeftButton);
            page->waitForScan();
            QCOMPARE(fanIniValue(lw::VIRTUAL_RIG_KEY), QString("0"));
            QTRY_VERIFY(page->warningView()->isVisible());
            QCOMPARE(page->warningView()->message(), QString("Could not search controller."));
            QVERIFY(!page->realHardwareButton()->isVisible());
        }
        // Continuing with the rig when a confirmed set-up fits it goes straight to the canvas.
        {
            MainWindow w;
            w.show();
            Controller_view* page = w.controllerView();
            QTRY_VERIFY(page->warningView()->isVisible());
            QTest::mouseClick(page->warningView()->virtualRigButton(), Qt::LeftButton);
            page->waitForScan();
            // Here the set-up confirmed in the first block fits the rig, so the page closes
            // without asking again.
            QVERIFY(!page->isVisible());
            QVERIFY(w.canvas()->rowCount() > 0);
        }
        // Removes the remembered rig and the confirmed set-up, so that the transport fails again
        // and later tests start without a set-up.
        QSettings(lw::appPaths().fanIniPath, QSettings::IniFormat).remove(lw::VIRTUAL_RIG_KEY);
        QSettings(lw::appPaths().boxIniPath, QSettings::IniFormat).clear();
        QVERIFY(!lw::setupDeviceTransport({"Lumaweave"}));
    }

    void quitWithoutSaving() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // message_dialog raises the save question the same way quitting does.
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
        // Cancelling must also clear any pending exit, or a later answer could still close the
        // window.
        QVERIFY(!w.quitFlow().exitRequested());
    }

    void returnToTheSetupPage() {
        MainWindow w;
        w.show();
        // Hiding the page by hand stands for a set-up that has already been confirmed.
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
        // The folder does not exist, so the save answered by 1 fails and reports through a box
        // named "problem".
        w.setFileChooser([&](const QString&, const QString&, bool) { return dir.filePath("no/such/folder/show.db"); });
        w.show();
        w.message_dialog();
        clickAnswer(w, 1);
        QTRY_VERIFY(w.findChild<QWidget*>("problem"));
        QTRY_VERIFY(!w.loadingView()->isVisible());
        QVERIFY(w.isVisible());
        // This relies on typedNameGetsTheSuffix having reset savedOnce.
        QVERIFY(!lw::savedOnce);
    }

    void systemCloseAsksToo() {
        MainWindow w;
        w.show();
        // close() is intercepted: the window stays open and asks instead.
        w.close();
        QVERIFY(w.isVisible());
        QVERIFY(w.saveQuestion()->isVisible());
    }

    void edgeDrags() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Pressing at x 1199 grabs the right edge of the 1200-wide window.
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(1199, 400));
        // Moves are built by hand so that each one carries the held left button as a drag. Width
        // 900 is refused, so the width stays 1200.
        QMouseEvent move1(QEvent::MouseMove, QPoint(900, 400), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &move1);
        QCOMPARE(w.width(), 1200);
        QMouseEvent move2(QEvent::MouseMove, QPoint(1050, 400), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &move2);
        QCOMPARE(w.width(), 1050);
        // The timeline area keeps 182 px beside it and the canvas keeps 400 px: 1050 - 182 = 868
        // and 1050 - 400 = 650.
        QCOMPARE(w.timelineArea()->width(), 1050 - 182);
        QCOMPARE(w.canvasArea()->width(), 1050 - 400);
        QMouseEvent move3(QEvent::MouseMove, QPoint(1000, 400), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &move3);
        QCOMPARE(w.width(), 1050); // 1000 is below 1001: the last accepted width stays
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(1000, 400));

        // Bottom edge of the 800-high window: a height of 700 is refused and 701 is taken.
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
        // The real language folder is back in force here, because Restore ran at the end of
        // missingTranslationKeepsTheLanguage.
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
        // This "6" is a different button from the settings view's French button; findChild on the
        // main window returns the first child with that name.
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
        // The selector has six entries and starts on the last one, index 5.
        QCOMPARE(w.blockTimeBox()->currentIndex(), 5);
        QCOMPARE(w.blockTimeBox()->count(), 6);
        w.send_block_value(2);
        QCOMPARE(lw::LightProject::instance().block_unit.load(), 10);
        // Index 9 lies outside the six entries and yields a block_unit of 0.
        w.send_block_value(9);
        QCOMPARE(lw::LightProject::instance().block_unit.load(), 0);
        // Puts the default back, because block_unit lives on the shared LightProject singleton.
        w.send_block_value(5);
    }

    // Last: once a save has run, quitting closes at once.
    void saveThenQuit() {
        MainWindow w;
        const QString file = dir.filePath("show.db");
        w.setFileChooser([&](const QString&, const QString&, bool) { return file; });
        w.show();
        w.message_dialog();
        // Answer 1 saves to file and then closes the window.
        clickAnswer(w, 1);
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(QFile::exists(file));
        QVERIFY(lw::savedOnce);

        MainWindow again;
        again.show();
        // savedOnce stays set for the whole process, so the second window closes at once without
        // showing the save question.
        again.message_dialog();
        QVERIFY(!again.isVisible());
        QVERIFY(!again.saveQuestion()->isVisible());
    }
};

// Creates the QApplication and runs the slots of TestMainWindow.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

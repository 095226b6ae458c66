/*
 * Qt Test cases that click the app's dialogs and panels and check what they emit and how they
 * look. The test case first points the app paths at a temporary directory, so any settings file is
 * read from a fresh place. Each slot then builds its own widget and drives it with QTest mouse
 * clicks. QSignalSpy records the signals, and the slot compares their arguments, style sheets and
 * button positions.
 */
#include "core/appglobals.h"
#include "app/dialogs.h"

#include <QtTest>

class TestDialogs : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // This runs once before every other slot, so the language test's ini lookups read a file
    // inside the empty temporary directory.
    void initTestCase() {
        lw::AppPaths p;
        p.settingsDir = dir.path();
        p.fanIniPath = dir.filePath("Fanpositionini.ini");
        p.languageDir = dir.path() + "/";
        lw::setAppPaths(p);
    }

    // Each row runs answerCodes once, with code 1, 2 or 3 in turn.
    void answerCodes_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("Yes") << 1;
        QTest::newRow("No") << 2;
        QTest::newRow("Cancel") << 3;
    }
    void answerCodes() {
        QFETCH(int, code);
        messagecloseapp question;
        QSignalSpy spy(&question, &messagecloseapp::send_btn_message);
        // button(code) gives the button for that code, and its click must emit exactly that code
        // once.
        QTest::mouseClick(question.button(code), Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), code);
        QCOMPARE(question.button(code)->y(), 100);
    }

    // The notice offers codes 1 and 2 only, so button(3) gives null. Clicks in the order 2 then 1
    // are recorded by the spy in that order.
    void lostControllerAnswers() {
        devicechange_view notice;
        QSignalSpy spy(&notice, &devicechange_view::send_btn_message);
        QTest::mouseClick(notice.button(2), Qt::LeftButton);
        QTest::mouseClick(notice.button(1), Qt::LeftButton);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).toInt(), 2);
        QCOMPARE(spy.at(1).at(0).toInt(), 1);
        QVERIFY(!notice.button(3));
    }

    // The choice is passed on; the main window stores it once the language took effect.
    void languageChoiceIsPassedOn() {
        setting_view settings;
        QSignalSpy spy(&settings, &setting_view::send_languagenum);
        QTest::mouseClick(settings.languageButton(9), Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 9);
        // A click only signals the choice; no "/Language" key appears in the ini file.
        QVERIFY(!QSettings(lw::appPaths().fanIniPath, QSettings::IniFormat).contains("/Language"));
        QCOMPARE(settings.languageButton(9)->styleSheet(), QString(lw::STYLE_SETTING_CHOSEN));
        QCOMPARE(settings.languageButton(0)->styleSheet(), QString(lw::STYLE_SETTING_BUTTON));
        // From outside: restyled, nothing written.
        settings.setLanguage(3);
        QCOMPARE(settings.languageButton(3)->styleSheet(), QString(lw::STYLE_SETTING_CHOSEN));
        QVERIFY(!QSettings(lw::appPaths().fanIniPath, QSettings::IniFormat).contains("/Language"));
    }

    void autoUpdateToggle() {
        setting_view settings;
        // The global starts true, and two clicks bring it back to true for any later slot.
        QVERIFY(lw::isStartAutoUpdate);
        QTest::mouseClick(settings.autoUpdateButton(), Qt::LeftButton);
        QVERIFY(!lw::isStartAutoUpdate);
        QCOMPARE(settings.autoUpdateButton()->styleSheet(), QString(lw::STYLE_SETTING_BUTTON));
        QTest::mouseClick(settings.autoUpdateButton(), Qt::LeftButton);
        QVERIFY(lw::isStartAutoUpdate);
        QCOMPARE(settings.autoUpdateButton()->styleSheet(), QString(lw::STYLE_SETTING_CHOSEN));
    }

    void loadingView() {
        Loading_View loading;
        loading.set_value(50);
        loading.set_value(12.7f);
        // The two values add up: 50 + 12.7 reads back as the int 62.
        QCOMPARE(loading.value(), 62);
        loading.isStartLoading(true);
        QVERIFY(loading.isVisible());
        QVERIFY(loading.spinning());
        for (int i = 0; i < 19; ++i) loading.rotate();
        QCOMPARE(loading.angle(), 20); // 19 x 20 degrees, modulo 360
        loading.isStartLoading(false);
        QVERIFY(!loading.isVisible());
        QVERIFY(!loading.spinning());
        QVERIFY(loading.warningPanel()->isHidden());
    }

    void titleStripButtons() {
        main_menu strip;
        QSignalSpy closed(&strip, &main_menu::clicked), minimised(&strip, &main_menu::click_min),
            settings(&strip, &main_menu::click_set);
        QTest::mouseClick(strip.findChild<QPushButton*>("btn_close"), Qt::LeftButton);
        QTest::mouseClick(strip.findChild<QPushButton*>("btn_min"), Qt::LeftButton);
        QTest::mouseClick(strip.findChild<QPushButton*>("btn_set"), Qt::LeftButton);
        QCOMPARE(closed.size() + minimised.size() + settings.size(), 3);
        QCOMPARE(strip.findChild<QPushButton*>("btn_set")->x(), 1120);
        // The default layout puts btn_set at x 1120, and a width of 1500 puts btn_close at x 1470,
        // 30 pixels from the right.
        strip.placeButtons(1500);
        QCOMPARE(strip.findChild<QPushButton*>("btn_close")->x(), 1470);
    }

    void nameEditorReportsFocus() {
        // The second line edit lets focus leave the editor. The spy is made after it has focus, so
        // only the editor's gain (true) and loss (false) are counted.
        QWidget window;
        auto* edit = new Text_Lineedit(&window);
        auto* other = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other->setFocus();
        QSignalSpy spy(edit, &Text_Lineedit::focussed);
        edit->setFocus();
        other->setFocus();
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
    }
};

// QTEST_MAIN makes main() and runs the private slots in order, with initTestCase first.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"

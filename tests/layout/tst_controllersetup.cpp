// The controller set-up without a display: the settings file, the counters, the pair checks,
// the repeated-number rule and the sub-lists' parts.
#include "layout/controllersetup.h"
#include "core/devicecatalog.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace lw;

namespace {

// A set-up with the given controllers shown (slot -> boxtype), every box enabled.
void show(ControllerSetup& s, std::initializer_list<std::pair<int, int>> boxes) {
    // Starts from an empty shown list, so each call describes the whole set of shown controllers
    // and any earlier call's boxes are gone.
    s.clearShown();
    for (auto [slot, boxtype] : boxes) {
        // Marks the family as answering at the slot, as discovery would, before the box is shown
        // with no stored ports.
        s.setPresent(boxtype, slot, true);
        // addShown returns the box's place in the shown list, or -1 once all sixteen places are
        // taken. A failed QVERIFY here leaves only this helper; the test goes on but is marked
        // failed.
        QVERIFY(s.addShown(slot, boxtype, StoredPorts()) >= 0);
    }
}

// Puts a device by name on a port, through its position in the box's list.
void put(ControllerSetup& s, int slot, int port, const char* name) {
    // Position 0 of every family's list is the empty entry, and indexOf gives -1 for an unknown
    // name, so only a position above 0 names a real device.
    const int position = deviceListOfBoxtype(s.box(slot).boxtype).indexOf(QString::fromLatin1(name));
    QVERIFY2(position > 0, name);
    // The port is zero-based here (0 to 4), unlike the page's port buttons, which count from 1.
    QVERIFY(s.assign(slot, port, position));
}

} // namespace

class TestControllerSetup : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // The file lives in the test's temporary directory, so no test touches a real settings file.
    QString iniPath() const { return dir_.filePath(QStringLiteral("BoxInformatin.ini")); }

private slots:
    // Each test starts without a settings file, so keys left by an earlier test cannot leak into
    // its checks.
    void init() { QFile::remove(iniPath()); }

    // "Done" writes exactly the keys of every slot and port: the position and name of each
    // device, 0 and "NULL" for empty ports, and the status once the set-up is complete. A
    // device on an unticked box is saved but makes no row.
    void completeWritesExactKeys() {
        ControllerSetup s;
        show(s, {{3, 1}, {7, 4}});
        put(s, 3, 0, "Orbix Plus");
        put(s, 3, 4, "Q3");
        put(s, 7, 2, "Orbix Quad");
        s.box(7).enabled = false;
        DeviceCounters c;
        {
            QSettings ini(iniPath(), QSettings::IniFormat);
            // The writing QSettings lives in its own scope, so it is destroyed and its keys
            // flushed before a fresh object reads the file back.
            QCOMPARE(s.complete(ini, {}, c), SetupOutcome::Complete);
        }
        QSettings ini(iniPath(), QSettings::IniFormat);
        QStringList keys = ini.allKeys();
        // Sixteen slots times five ports times two keys (device and name), plus the single status
        // key: 161.
        QCOMPARE(keys.size(), 16 * 5 * 2 + 1);
        // The device key holds the list position, not the code. Q3 is saved as 13 here but is
        // counted as code 6 in perType below.
        QCOMPARE(ini.value("/3/device0").toInt(), 1);
        QCOMPARE(ini.value("/3/name0").toString(), QString("Orbix Plus"));
        QCOMPARE(ini.value("/3/device4").toInt(), 13);
        QCOMPARE(ini.value("/3/name4").toString(), QString("Q3"));
        QCOMPARE(ini.value("/3/device1").toInt(), 0);
        QCOMPARE(ini.value("/3/name1").toString(), QString("NULL"));
        // The unticked box's ports are written like any other.
        QCOMPARE(ini.value("/7/device2").toInt(), 17);
        QCOMPARE(ini.value("/7/name2").toString(), QString("Orbix Quad"));
        QCOMPARE(ini.value("/15/name4").toString(), QString("NULL"));
        QCOMPARE(ini.value("/Controllerbox/status").toBool(), true);
        // Two rows: the Orbix Quad sits on the unticked box.
        QCOMPARE(c.rows, 2);
        QCOMPARE(c.perType[1], 1);
        QCOMPARE(c.perType[6], 1);
        QCOMPARE(c.perType[17], 0);
    }

    void counters() {
        ControllerSetup s;
        show(s, {{0, 3}});
        // Top and bottom each count once in caseStrips, so the two strips give caseStrips 2.
        put(s, 0, 0, "Vaultcase 350P Top");
        put(s, 0, 1, "Vaultcase 350P Bottom");
        put(s, 0, 2, "Orbix Duo");
        put(s, 0, 3, "Glacio RGB");
        QSettings ini(iniPath(), QSettings::IniFormat);
        DeviceCounters c;
        ControllerSetup::Extras extras;
        extras.keyboard = true;
        extras.memoryModules = 4; // found, but the memory box is not ticked
        // Rows are the four devices plus the keyboard: 5. The four memory modules add none while
        // memoryEnabled is false.
        QCOMPARE(s.complete(ini, extras, c), SetupOutcome::Complete);
        QCOMPARE(c.caseStrips, 2);
        QCOMPARE(c.caseTops, 1);
        QCOMPARE(c.caseBottoms, 1);
        QCOMPARE(c.dxWaterBlocks, 1);
        QCOMPARE(c.dxFans, 1);
        QCOMPARE(c.keyboard, 1);
        QCOMPARE(c.memory, 0);
        QCOMPARE(c.rows, 5);
        extras.memoryEnabled = true;
        // The same counters object reaches 9 (four devices, the keyboard and four modules), not 5
        // + 9 = 14. Each complete() call recounts from scratch rather than adding on.
        QCOMPARE(s.complete(ini, extras, c), SetupOutcome::Complete);
        QCOMPARE(c.rows, 9);
    }

    // The DX pair (codes 2 and 4) and the case pair (18 and 19) must be complete or absent on
    // enabled boxes; a failed check resets its counters and the row count and writes no status.
    void pairChecks_data() {
        QTest::addColumn<QStringList>("enabled");  // devices on the ticked box
        QTest::addColumn<QStringList>("disabled"); // devices on the unticked box
        QTest::addColumn<int>("outcome");
        QTest::newRow("neither pair")
            << QStringList{"Orbix Plus"} << QStringList{} << int(SetupOutcome::Complete);
        QTest::newRow("water block alone")
            << QStringList{"Glacio RGB"} << QStringList{} << int(SetupOutcome::DxIncomplete);
        QTest::newRow("fans alone") << QStringList{"Orbix Duo"} << QStringList{}
                                    << int(SetupOutcome::DxIncomplete);
        QTest::newRow("DX pair") << QStringList{"Glacio RGB", "Orbix Duo"} << QStringList{}
                                 << int(SetupOutcome::Complete);
        QTest::newRow("fans on the unticked box do not pair")
            << QStringList{"Glacio RGB"} << QStringList{"Orbix Duo"} << int(SetupOutcome::DxIncomplete);
        QTest::newRow("a lone part on the unticked box is not checked")
            << QStringList{"Orbix Plus"} << QStringList{"Glacio RGB"} << int(SetupOutcome::Complete);
        QTest::newRow("top strip alone")
            << QStringList{"Vaultcase 350P Top"} << QStringList{} << int(SetupOutcome::CaseIncomplete);
        QTest::newRow("case pair") << QStringList{"Vaultcase 350P Bottom", "Vaultcase 350P Top"}
                                   << QStringList{} << int(SetupOutcome::Complete);
        QTest::newRow("both incomplete") << QStringList{"Orbix Duo", "Vaultcase 350P Bottom"} << QStringList{}
                                         << int(SetupOutcome::BothIncomplete);
        QTest::newRow("nothing on enabled boxes")
            << QStringList{} << QStringList{"Glacio RGB"} << int(SetupOutcome::NothingPlaced);
    }
    void pairChecks() {
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        QFETCH(int, outcome);
        ControllerSetup s;
        // Two boxes: family 1 in slot 0 stays ticked, and family 2 in slot 1 is unticked after its
        // devices are placed.
        show(s, {{0, 1}, {1, 2}});
        for (int i = 0; i < enabled.size(); ++i)
            put(s, 0, i, enabled[i].toLatin1().constData());
        for (int i = 0; i < disabled.size(); ++i)
            put(s, 1, i, disabled[i].toLatin1().constData());
        // The box is unticked only after placement, so the devices are on it but must be ignored
        // by the pair checks and the row count.
        s.box(1).enabled = false;
        DeviceCounters c;
        {
            QSettings ini(iniPath(), QSettings::IniFormat);
            QCOMPARE(int(s.complete(ini, {}, c)), outcome);
        }
        QSettings ini(iniPath(), QSettings::IniFormat);
        const bool complete = outcome == int(SetupOutcome::Complete);
        QCOMPARE(ini.contains("/Controllerbox/status"), complete);
        // A successful check gives one row per device on the ticked box. Any failed outcome,
        // NothingPlaced included, leaves zero rows.
        QCOMPARE(c.rows, complete ? enabled.size() : 0);
        if (outcome == int(SetupOutcome::DxIncomplete) || outcome == int(SetupOutcome::BothIncomplete))
            QCOMPARE(c.dxWaterBlocks + c.dxFans, 0);
        if (outcome == int(SetupOutcome::CaseIncomplete) || outcome == int(SetupOutcome::BothIncomplete))
            QCOMPARE(c.caseTops + c.caseBottoms, 0);
        // The ports were saved whatever the outcome.
        QCOMPARE(ini.value("/1/name0").toString(), disabled.isEmpty() ? QString("NULL") : disabled[0]);
    }

    // Reading back: the names decide; positions are checked against the family's list.
    void loadStoredPorts_data() {
        QTest::addColumn<int>("boxtype");
        QTest::addColumn<QString>("device"); // the stored position, as text
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("logged"); // the log line expected, empty for none
        // The same range text is expected for a position too large, one that is not a number, and
        // a negative one.
        const QString range = "is not an integer in 0 .. 21";
        QTest::newRow("as saved") << 1 << "11"
                                  << "Orbix Duo" << 4 << 11 << "";
        QTest::newRow("NULL") << 1 << "0"
                              << "NULL" << 0 << 0 << "";
        QTest::newRow("absent keys") << 1 << ""
                                     << "" << 0 << 0 << "";
        QTest::newRow("name gone from the catalog") << 1 << "5"
                                                    << "Orbix Hexa" << 0 << 0 << "not a known device";
        // The name wins: stored position 3 is replaced by Orbix Duo's own position 11, with a
        // warning.
        QTest::newRow("position naming another device") << 1 << "3"
                                                        << "Orbix Duo" << 4 << 11 << "does not name";
        QTest::newRow("position out of range") << 1 << "99"
                                               << "Orbix Duo" << 4 << 11 << range;
        QTest::newRow("position not a number") << 1 << "x"
                                               << "Orbix Duo" << 4 << 11 << range;
        QTest::newRow("negative position") << 2 << "-3"
                                           << "Q3" << 6 << 15 << range;
        // Position 2 also names an Orbix Plus in family 0's list, so the stored position is kept
        // rather than moved to the name's first entry.
        QTest::newRow("family 12 keeps its second Orbix Plus") << 0 << "2"
                                                               << "Orbix Plus" << 1 << 2 << "";
        QTest::newRow("not offered by the family") << 1 << "17"
                                                   << "Orbix Quad" << 0 << 0 << "not offered";
        // Composite entries open sub-lists and are never stored as a device, so reading one back
        // leaves the port empty.
        QTest::newRow("composite name") << 1 << "15"
                                        << "Glacio DX RGB" << 0 << 0 << "not a known device";
    }
    void loadStoredPorts() {
        QFETCH(int, boxtype);
        QFETCH(QString, device);
        QFETCH(QString, name);
        QFETCH(int, code);
        QFETCH(int, position);
        QFETCH(QString, logged);
        // The expected warning is registered before the file is read, since it is logged while
        // readStoredPorts and addShown run.
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(logged)));
        {
            QSettings ini(iniPath(), QSettings::IniFormat);
            // An empty column means the key is never written, which covers a file that lacks the
            // port entirely.
            if (!device.isEmpty()) ini.setValue("/4/device2", device);
            if (!name.isEmpty()) ini.setValue("/4/name2", name);
        }
        QSettings ini(iniPath(), QSettings::IniFormat);
        ControllerSetup s;
        s.setPresent(boxtype, 4, true);
        // On a fresh set-up the first shown box takes place 0.
        QCOMPARE(s.addShown(4, boxtype, readStoredPorts(ini, 4)), 0);
        QCOMPARE(s.box(4).codes[2], code);
        QCOMPARE(s.box(4).positions[2], position);
        // An empty port reads as "No device", even though the file stores "NULL".
        QCOMPARE(s.box(4).names[2], code ? name : QString("No device"));
        QVERIFY(s.box(4).enabled);
    }

    // The confirmed network controllers go back and forth through the settings file, with
    // their LED maps; what a hand-edited file holds beyond their bounds is left out with a
    // line, the rest kept (a map that does not fit: the controller, as a strip).
    void storedNetworkDevices() {
        LedGrid grid;
        grid.width = 3;
        grid.height = 2;
        // Five cell indexes on a 3 by 2 grid, one per LED of the five-LED "Pad" below.
        grid.cells = {5, 4, 3, 0, 1};
        // "Card" sits exactly at MAX_LEDS and must survive the round trip, while MAX_LEDS + 1
        // below is rejected.
        const QVector<NetworkDevice> confirmed{{"Strip 1", "helper 0", 12}, {"Card", "", MAX_LEDS}, {"Pad", "x", 5, grid}};
        {
            QSettings ini(iniPath(), QSettings::IniFormat);
            writeStoredNetworkDevices(ini, {{"old", "gone", 5}, {"old 2", "gone", 5}, {"old 3", "gone", 5}});
            writeStoredNetworkDevices(ini, confirmed); // replaces the whole list
        }
        {
            QSettings ini(iniPath(), QSettings::IniFormat);
            QCOMPARE(readStoredNetworkDevices(ini), confirmed);
            // Entries are appended at indexes 3 onward of the same array. QSettings takes the
            // array's size from the highest index written, so it grows to 11.
            ini.beginWriteArray("NetworkDevices");
            ini.setArrayIndex(3);
            ini.setValue("name", "too many LEDs");
            ini.setValue("leds", MAX_LEDS + 1);
            ini.setArrayIndex(4);
            // An entry with an empty name is dropped entirely.
            ini.setValue("name", "");
            ini.setValue("leds", 4);
            ini.setArrayIndex(5);
            ini.setValue("name", "Fan");
            ini.setValue("leds", 8);
            // Each map is the width, the height, then one cell per LED. The first has four cells
            // for five LEDs, the second repeats cell 0, the third uses cell 6 on a six-cell grid,
            // the fourth is not a number, and the last gives a 100 by 1 grid.
            const char* badMaps[] = {"3 2 5 4 3 0", "3 2 5 4 3 0 0", "3 2 5 4 3 0 6", "2 x 1", "100 1 0 1 2 3 4"};
            for (int i = 0; i < 5; ++i) {
                ini.setArrayIndex(6 + i);
                ini.setValue("name", "Pad");
                ini.setValue("leds", 5);
                ini.setValue("map", badMaps[i]);
            }
            ini.endArray();
        }
        // Indexes 3 and 4 (too many LEDs, empty name) are dropped with one line each.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stored network controller 3 is not usable"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stored network controller 4 is not usable"));
        // The empty reason matches the map that is not a number, where only the common prefix is
        // checked.
        for (const char* why : {"4 cells for 5 LEDs", "which another LED has", "outside the grid", "", "100 × 1"})
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("stored LED map of network controller \\d+ is not usable.*%1").arg(why)));
        QSettings ini(iniPath(), QSettings::IniFormat);
        // A controller whose map fails keeps its name and LED count but loses the map. Its second
        // field was never written here, so it reads back empty, as it does for "Fan".
        const NetworkDevice strip{"Pad", "", 5};
        // Expected: the three confirmed entries, "Fan", and the five bad-map entries as strips.
        // The two unusable entries are gone.
        QCOMPARE(readStoredNetworkDevices(ini), (QVector<NetworkDevice>{confirmed[0], confirmed[1], confirmed[2], {"Fan", "", 8},
                                                                         strip, strip, strip, strip, strip}));
    }

    void repeatedNumber_data() {
        QTest::addColumn<QList<int>>("families");
        QTest::addColumn<bool>("repeated");
        QTest::addColumn<int>("first");
        // No family present: nothing is repeated, and firstFamily is -1.
        QTest::newRow("none") << QList<int>{} << false << -1;
        QTest::newRow("36 alone") << QList<int>{1} << false << 1;
        // Family 3 answering alongside another family is not a repetition. Only two non-3 families
        // at one slot (1 and 4, 0 and 2) count as one.
        QTest::newRow("API takes no part") << QList<int>{1, 3} << false << 1;
        QTest::newRow("API alone") << QList<int>{3} << false << 3;
        QTest::newRow("36 and 180") << QList<int>{1, 4} << true << 1;
        QTest::newRow("12 and Temp") << QList<int>{0, 2} << true << 0;
    }
    void repeatedNumber() {
        QFETCH(QList<int>, families);
        QFETCH(bool, repeated);
        QFETCH(int, first);
        ControllerSetup s;
        for (int f : families)
            s.setPresent(f, 9, true);
        QCOMPARE(s.numberRepeated(9), repeated);
        QCOMPARE(s.firstFamily(9), first);
        // Slots run 0 to 15, so slot 16 is rejected rather than read.
        QCOMPARE(s.numberRepeated(16), false); // outside the slots: never
    }

    void assignRefusals() {
        // assignRefusals makes two part-by-part refusals (positions 15 and 16), hence two expected
        // warnings.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("placed part by part"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("placed part by part"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("position 19 is not in the list"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no port 5"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no port 0 on slot 16"));
        ControllerSetup s;
        show(s, {{2, 1}});
        // Position 11 of family 1 is Orbix Duo, stored with code 4.
        QVERIFY(s.assign(2, 0, 11)); // Orbix Duo
        QCOMPARE(s.box(2).codes[0], 4);
        QVERIFY(!s.assign(2, 1, 15)); // the DX composite goes part by part
        QVERIFY(!s.assign(2, 1, 16)); // the case composite
        QVERIFY(!s.assign(2, 1, 19)); // past the end of family 1's list
        QVERIFY(!s.assign(2, 5, 1));  // no port 5
        QVERIFY(!s.assign(16, 0, 1)); // no slot 16
        QCOMPARE(s.box(2).codes[1], 0);
        // Position 0 is the empty entry: it clears the port and resets its name.
        QVERIFY(s.assign(2, 0, 0)); // position 0 empties
        QCOMPARE(s.box(2).codes[0], 0);
        QCOMPARE(s.box(2).names[0], QString("No device"));
    }

    // Sixteen places and no more.
    void shownCapacity() {
        ControllerSetup s;
        for (int i = 0; i < 16; ++i)
            QCOMPARE(s.addShown(i, 4, StoredPorts()), i);
        // A full list refuses even a slot already shown.
        QCOMPARE(s.addShown(3, 4, StoredPorts()), -1);
        QCOMPARE(s.slotOfShown(15), 15);
        QCOMPARE(s.slotOfShown(16), -1);
    }

    // The sub-lists offer the part the pair lacks first, at its position in the family's list.
    void pairParts_data() {
        QTest::addColumn<int>("boxtype");
        QTest::addColumn<bool>("dx");
        QTest::addColumn<QStringList>("placed");
        QTest::addColumn<int>("firstCode");
        QTest::addColumn<int>("firstPosition");
        QTest::addColumn<int>("secondPosition");
        // With nothing placed, the water block (code 2, position 2) comes first and the fans
        // (position 11) second. Once a block is placed, the order flips to fans first.
        QTest::newRow("36: DX, nothing placed") << 1 << true << QStringList{} << 2 << 2 << 11;
        QTest::newRow("36: DX, a block placed") << 1 << true << QStringList{"Glacio RGB"} << 4 << 11 << 2;
        QTest::newRow("Temp: DX") << 2 << true << QStringList{} << 2 << 2 << 13;
        QTest::newRow("180: case, a top placed")
            << 4 << false << QStringList{"Vaultcase 350P Top"} << 19 << 21 << 20;
        QTest::newRow("36: case") << 1 << false << QStringList{} << 18 << 17 << 18;
        // Family 0 offers no DX parts, so both positions are -1, while the first part's code is
        // still the water block's 2.
        QTest::newRow("12: no DX parts") << 0 << true << QStringList{} << 2 << -1 << -1;
    }
    void pairParts() {
        QFETCH(int, boxtype);
        QFETCH(bool, dx);
        QFETCH(QStringList, placed);
        QFETCH(int, firstCode);
        QFETCH(int, firstPosition);
        QFETCH(int, secondPosition);
        ControllerSetup s;
        // The parts are placed on a family-3 box in slot 0. The last check of the 180 row shows
        // placed devices count toward the pair whatever family pairParts is asked about.
        show(s, {{0, 3}});
        for (int i = 0; i < placed.size(); ++i)
            put(s, 0, i, placed[i].toLatin1().constData());
        const auto parts = s.pairParts(boxtype, dx);
        QCOMPARE(parts[0].code, firstCode);
        QCOMPARE(parts[0].position, firstPosition);
        QCOMPARE(parts[1].position, secondPosition);
        QCOMPARE(parts[0].placed + parts[1].placed, placed.size());
        // The name is compared only when the family's list holds the part; a -1 position has no
        // entry to read.
        if (firstPosition > 0) QCOMPARE(deviceAtPosition(boxtype, firstPosition), parts[0].name);
    }
};

// These tests touch no widgets, so a core application without a display is enough for QSettings
// and the log checks.
QTEST_GUILESS_MAIN(TestControllerSetup)
#include "tst_controllersetup.moc"

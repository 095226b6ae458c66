/*
 * Checks the device catalog, which turns device display names into numeric codes and back and
 * lists the names offered for each box family 0 to 4. It also gives each code its timeline name,
 * LED count, map class, initial map size and family data. Name lookup is exact and case-sensitive.
 * Composite names such as the DX and plain case entries give code 0, while the case's Top and
 * Bottom halves have codes 18 and 19 of their own. Lists grow from 10 names for family 0 to 22 for
 * families 3 and 4, and positionOfName follows the family 4 list.
 */
#include "core/devicecatalog.h"
#include "core/lightproject.h"

#include <QtTest>

using namespace lw;

class TestDeviceCatalog : public QObject {
    Q_OBJECT
private slots:
    void nameToCode_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        // Names with no device of their own, the empty text and "NULL" included, give 0, the same
        // code as "No device".
        QTest::newRow("empty text") << "" << 0;
        QTest::newRow("NULL") << "NULL" << 0;
        QTest::newRow("No device") << "No device" << 0;
        QTest::newRow("DX composite") << "Glacio DX RGB" << 0;
        QTest::newRow("case composite") << "Vaultcase 350P" << 0;
        QTest::newRow("case top") << "Vaultcase 350P Top" << 18;
        QTest::newRow("case bottom") << "Vaultcase 350P Bottom" << 19;
        // "Orbix Plus" is code 1 in the lists below, so this lower-case spelling giving 0 shows
        // that matching is case-sensitive.
        QTest::newRow("wrong case") << "orbix plus" << 0;
        QTest::newRow("Orbix Quad") << "Orbix Quad" << 17;
        QTest::newRow("Q3") << "Q3" << 6;
    }
    void nameToCode() {
        QFETCH(QString, name);
        QFETCH(int, code);
        QCOMPARE(deviceNameToCode(name), code);
    }

    // Every display name of the table turns back into its own code: exactly 20 names.
    void nameTableIsComplete() {
        // deviceInfo is dereferenced without a null check, so every code that deviceCodes yields
        // must have an entry; codes without a display name are skipped, not counted.
        int names = 0;
        for (int code : deviceCodes()) {
            const DeviceInfo* d = deviceInfo(code);
            if (!d->displayName) continue;
            ++names;
            QCOMPARE(deviceNameToCode(QString::fromLatin1(d->displayName)), code);
        }
        QCOMPARE(names, 20);
    }

    void lists_data() {
        QTest::addColumn<int>("boxtype");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        // Family 0's list holds Orbix Plus at more than one position, and a lookup through the
        // name still lands on code 1.
        QTest::newRow("0: position 2 repeats Orbix Plus") << 0 << 10 << 2 << "Orbix Plus" << 1;
        QTest::newRow("0: AquaMem last") << 0 << 10 << 9 << "AquaMem" << 15;
        // One past the list's end reads as empty text, which maps to code 0 like an empty port.
        QTest::newRow("0: past the end") << 0 << 10 << 10 << "" << 0;
        QTest::newRow("1: Glacio at 2") << 1 << 19 << 2 << "Glacio RGB" << 2;
        QTest::newRow("1: Orbix Duo at 11") << 1 << 19 << 11 << "Orbix Duo" << 4;
        QTest::newRow("1: case bottom at 18") << 1 << 19 << 18 << "Vaultcase 350P Bottom" << 19;
        QTest::newRow("2: B5 at 11") << 2 << 21 << 11 << "B5 Plus" << 12;
        QTest::newRow("2: DX at 17") << 2 << 21 << 17 << "Glacio DX RGB" << 0;
        QTest::newRow("3: Orbix Quad at 17") << 3 << 22 << 17 << "Orbix Quad" << 17;
        QTest::newRow("4: case bottom at 21") << 4 << 22 << 21 << "Vaultcase 350P Bottom" << 19;
        // Families outside 0..4 give an empty list and empty text at any position.
        QTest::newRow("5: no such family") << 5 << 0 << 0 << "" << 0;
        QTest::newRow("-1: no such family") << -1 << 0 << 0 << "" << 0;
    }
    void lists() {
        QFETCH(int, boxtype);
        QFETCH(int, size);
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(int, code);
        // Each row checks the list size, the name at a position, and that name turned back into a
        // code, so composite entries come out as 0.
        QCOMPARE(deviceListOfBoxtype(boxtype).size(), size);
        QCOMPARE(deviceAtPosition(boxtype, position), name);
        QCOMPARE(deviceNameToCode(deviceAtPosition(boxtype, position)), code);
    }

    // Orbix Quad must appear in a family's list exactly when boxtype is 3 or higher.
    void orbixQuadOnlyOnFamilies3And4() {
        for (int boxtype = 0; boxtype <= 4; ++boxtype)
            QCOMPARE(deviceListOfBoxtype(boxtype).contains("Orbix Quad"), boxtype >= 3);
    }

    void inversePositions() {
        QCOMPARE(positionOfName("No device"), 0);
        QCOMPARE(positionOfName("Orbix Quad"), 17);
        QCOMPARE(positionOfName("Vaultcase 350P Bottom"), 21);
        QCOMPARE(positionOfName("NULL"), -1);
        // All 22 positions of family 4 round-trip through their names, so those names are
        // distinct.
        for (int i = 0; i < 22; ++i) QCOMPARE(positionOfName(deviceAtPosition(4, i)), i);
    }

    void timelineNames_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("dx");
        QTest::addColumn<QString>("name");
        // Both case halves fold into the composite name, and the dx flag changes the name only for
        // codes 2 and 4.
        QTest::newRow("top") << 18 << false << "Vaultcase 350P";
        QTest::newRow("bottom") << 19 << false << "Vaultcase 350P";
        QTest::newRow("block") << 2 << false << "Glacio RGB";
        QTest::newRow("block in DX") << 2 << true << "Glacio DX WB";
        QTest::newRow("fans") << 4 << false << "Orbix Duo";
        QTest::newRow("fans in DX") << 4 << true << "Glacio DX Fan";
        QTest::newRow("others ignore DX") << 1 << true << "Orbix Plus";
        QTest::newRow("keyboard") << 20 << false << "Tier 20 GT";
        QTest::newRow("memory") << 50 << false << "BRAWNMEM";
        // Code 0 and the unassigned codes 21 and 49 have no timeline name.
        QTest::newRow("empty port") << 0 << false << "";
        QTest::newRow("unassigned 21") << 21 << false << "";
        QTest::newRow("unassigned 49") << 49 << false << "";
    }
    void timelineNames() {
        QFETCH(int, code);
        QFETCH(bool, dx);
        QFETCH(QString, name);
        QCOMPARE(timelineName(code, dx), name);
    }

    void ledsAndMaps_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("leds");
        QTest::addColumn<int>("map");
        QTest::addColumn<QSize>("size");
        QTest::newRow("Orbix Plus") << 1 << 12 << int(MapClass::TaiChi) << QSize(100, 100);
        QTest::newRow("Clarion") << 3 << 9 << int(MapClass::TaiChi) << QSize(100, 100);
        QTest::newRow("Orbix Duo") << 4 << 18 << int(MapClass::TaiChi_18) << QSize(100, 100);
        QTest::newRow("Q3") << 6 << 36 << int(MapClass::Square_36) << QSize(100, 295);
        QTest::newRow("Fin360") << 7 << 12 << int(MapClass::Fin360) << QSize(200, 50);
        QTest::newRow("AquaMem") << 15 << 12 << int(MapClass::AquaMem) << QSize(50, 180);
        QTest::newRow("Zava") << 16 << 36 << int(MapClass::TaiChi_Trio20) << QSize(100, 100);
        QTest::newRow("Orbix Quad") << 17 << 54 << int(MapClass::TaiChi_54) << QSize(100, 100);
        QTest::newRow("case top") << 18 << 24 << int(MapClass::Fin360) << QSize(200, 50);
        QTest::newRow("keyboard") << 20 << 113 << int(MapClass::Keyboard) << QSize(600, 271);
        QTest::newRow("memory") << 50 << 8 << int(MapClass::Brawnmem) << QSize(50, 200);
        QTest::newRow("no device") << 0 << 0 << int(MapClass::None) << QSize();
    }
    void ledsAndMaps() {
        QFETCH(int, code);
        QFETCH(int, leds);
        QFETCH(int, map);
        QFETCH(QSize, size);
        // No device gives a default QSize, which is invalid.
        QCOMPARE(ledCount(code, 8), leds);
        QCOMPARE(int(deviceInfo(code)->map), map);
        QCOMPARE(initialMapSize(code, 100, 600), size);
    }

    void unknownCodes() {
        // Negative codes, codes such as 21, 35 and 49 between the keyboard's 20 and the memory's
        // 50, and codes above 50 have no entry, so every lookup falls back to zero or empty.
        for (int code : {-1, 21, 35, 49, 51, 1000}) {
            QVERIFY(!deviceInfo(code));
            QCOMPARE(ledCount(code), 0);
            QCOMPARE(deviceTypeName(code), QString());
            QVERIFY(!initialMapSize(code, 100, 600).isValid());
        }
        QCOMPARE(deviceTypeName(20), QString()); // the keyboard has no Device-table name
        // A type name can differ from the timeline name: code 19 keeps its Bottom suffix here.
        QCOMPARE(deviceTypeName(50), QString("BRAWNMEM"));
        QCOMPARE(deviceTypeName(19), QString("Vaultcase 350P Bottom"));
    }

    // Families 3 and 4 share a picture folder. familyCodeFor gives an ordinary device (code 1) the
    // family it is asked about, while memory and keyboard devices get their own families whatever
    // the box.
    void families() {
        const char* words[] = {"12", "36", "Temp", "API", "180"};
        const char* folders[] = {"Images/list/", "Images/list1/", "Images/list2/", "Images/list4/", "Images/list4/"};
        for (int t = 0; t <= 4; ++t) {
            QCOMPARE(familyInfo(t)->debugWord, words[t]);
            QCOMPARE(familyInfo(t)->pictureFolder, folders[t]);
            QCOMPARE(familyCodeFor(1, t), t);
        }
        QVERIFY(!familyInfo(5));
        QCOMPARE(familyCodeFor(DEVICE_MEMORY, 1), int(FAMILY_MEMORY));
        QCOMPARE(familyCodeFor(DEVICE_KEYBOARD, 1), int(FAMILY_KEYBOARD));
        QCOMPARE(deviceInfo(2)->ringTurnDegrees, 120);
        QCOMPARE(deviceInfo(5)->ringRatio, 0.85);
    }
};

QTEST_GUILESS_MAIN(TestDeviceCatalog)
#include "tst_devicecatalog.moc"

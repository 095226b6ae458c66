// Where the program finds its pictures and translations: beside the executable in a build
// folder, under share/lumaweave once installed.
#include "core/appglobals.h"

#include <QtTest>

class TestDataDir : public QObject {
    Q_OBJECT
private slots:
    void dataDir_data() {
        QTest::addColumn<QStringList>("folders"); // made under a fresh prefix
        QTest::addColumn<QString>("expected");    // relative to the prefix
        QTest::newRow("build folder") << QStringList{"bin/Images", "bin/Language"} << "bin/";
        QTest::newRow("installed") << QStringList{"bin", "share/lumaweave/Images", "share/lumaweave/Language"}
                                   << "share/lumaweave/";
        QTest::newRow("both: the build folder wins")
            << QStringList{"bin/Images", "share/lumaweave/Images"} << "bin/";
        QTest::newRow("neither: beside the executable") << QStringList{"bin", "share/lumaweave"} << "bin/";
    }
    void dataDir() {
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        for (const QString& f : folders)
            QVERIFY(QDir().mkpath(prefix.filePath(f)));
        QCOMPARE(lw::dataDir(prefix.filePath("bin")), prefix.path() + "/" + expected);
        QCOMPARE(lw::computeAppPaths(prefix.filePath("bin")).languageDir, prefix.path() + "/" + expected);
    }
};

QTEST_GUILESS_MAIN(TestDataDir)
#include "tst_datadir.moc"

// Every language ships a translation of every visible text, compiled beside the program.
#include "app/startup.h"

#include <QtTest>
#include <QXmlStreamReader>

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    // Each language stem becomes one row that names its .ts source, so "tc" reads
    // LW_SOURCE_DIR/Language/tc.ts.
    void everyTextIsTranslated_data() {
        QTest::addColumn<QString>("file");
        for (const char* stem : {"tc", "cn", "ja", "ko", "ru", "fr", "de", "es", "it", "th"})
            QTest::newRow(stem) << QStringLiteral(LW_SOURCE_DIR "/Language/%1.ts").arg(QLatin1String(stem));
    }
    void everyTextIsTranslated() {
        QFETCH(QString, file);
        QFile f(file);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
        QXmlStreamReader xml(&f);
        int messages = 0, differing = 0;
        // Holds the last source text read, so a failing translation names the English text it
        // belongs to.
        QString source;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("source")) source = xml.readElementText();
            if (xml.name() == QLatin1String("translation")) {
                const bool unfinished = xml.attributes().value("type") == QLatin1String("unfinished");
                const QString text = xml.readElementText();
                // The row fails on either an "unfinished" marker or an empty text.
                QVERIFY2(!unfinished && !text.isEmpty(), qPrintable(file + ": " + source));
                ++messages;
                if (text != source) ++differing;
            }
        }
        QVERIFY(!xml.hasError());
        QVERIFY(messages > 50);
        // Integer division rounds down: with 60 messages, more than 54 (60*9/10) must differ from
        // their English source.
        QVERIFY2(differing > messages * 9 / 10, "translations that only copy the English");
    }

    void compiledFilesTranslate() {
        // The compiled files are read from the folder in LW_BIN_DIR, not from the source tree.
        const QString dir = qEnvironmentVariable("LW_BIN_DIR") + "/";
        for (int i = 0; i < lw::LANGUAGE_COUNT; ++i) {
            QTranslator t;
            QVERIFY2(t.load(dir + QLatin1String(lw::LANGUAGES[i].file)), lw::LANGUAGES[i].file);
            const QString save = t.translate("MainWindow", "Save");
            // Language 0 is English, so "Save" must come back unchanged. Every other language must
            // give a different, non-empty text.
            if (i == 0)
                QCOMPARE(save, QString("Save"));
            else
                QVERIFY2(!save.isEmpty() && save != "Save", lw::LANGUAGES[i].file);
            // A second context is checked in every language, not only MainWindow.
            QVERIFY(!t.translate("messagecloseapp", "Do you want to save this project?").isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"

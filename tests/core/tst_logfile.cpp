/*
 * Checks that formatLogLine builds the expected line for each Qt message type, and that the
 * handler from installLogHandler writes whole lines from concurrent threads. lineFormat_data
 * supplies one row per type and lineFormat fetches each row and compares.
 */
#include "core/logfile.h"

#include <QtTest>

#include <thread>

using namespace lw;

class TestLogFile : public QObject {
    Q_OBJECT
private slots:
    void lineFormat_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        const QString tail = QStringLiteral(" slotMenu_Save... File:(mainwindow.cpp) Line:(5728)");
        // The tail expects only the base name of the full path passed in lineFormat, and the date
        // between the two bracket characters.
        QTest::newRow("debug") << int(QtDebugMsg) << QStringLiteral("\u30102024-05-01 13:45:10\u3011Debug:") + tail;
        QTest::newRow("warning") << int(QtWarningMsg) << QStringLiteral("\u30102024-05-01 13:45:10\u3011Warning:") + tail;
        QTest::newRow("critical") << int(QtCriticalMsg) << QStringLiteral("\u30102024-05-01 13:45:10\u3011Critical:") + tail;
        QTest::newRow("fatal") << int(QtFatalMsg) << QStringLiteral("\u30102024-05-01 13:45:10\u3011Fatal:") + tail;
        QTest::newRow("info") << int(QtInfoMsg) << QStringLiteral("\u30102024-05-01 13:45:10\u3011Info:") + tail;
    }
    void lineFormat() {
        QFETCH(int, type);
        QFETCH(QString, expected);
        const QDateTime when(QDate(2024, 5, 1), QTime(13, 45, 10));
        QCOMPARE(formatLogLine(QtMsgType(type), "/src/app/mainwindow.cpp", 5728, "slotMenu_Save...", when), expected);
    }

    // Lines of many threads never interleave; a log file that cannot be opened loses the
    // line and nothing else happens.
    void threadsWriteWholeLines() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Lumaweave_Log.txt");
        installLogHandler(path);
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < 150; ++i) qDebug("thread %d line %d with some text to widen the window", t, i);
            });
        for (auto& th : threads) th.join();
        // The handler is reinstalled on a path whose folder does not exist, so the next warning
        // must vanish without crashing or reaching the first file.
        installLogHandler(dir.filePath("no/such/folder/log.txt"));
        qWarning("this line is lost");
        // Restores Qt's default handler before the file is read, so later test output stays out of
        // it.
        qInstallMessageHandler(nullptr);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Lines end in "\r\n", and SkipEmptyParts drops the empty piece after the last one.
        const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        // 6 threads × 150 lines = 900, and the lost warning must not be among them.
        QCOMPARE(lines.size(), 6 * 150);
        const QRegularExpression shape(
            "^\u3010\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\u3011Debug: thread \\d line \\d+ with some text "
            "to widen the window File:\\(tst_logfile.cpp\\) Line:\\(\\d+\\)$");
        // A line split or merged by another thread fails the anchored pattern, which prints the
        // line.
        for (const QString& line : lines) QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"

// The checks on private folders and on files loaded as code, on real files that the test
// makes and chmods. Another user's file: as root the file is given to another uid; as
// anybody else the check is asked on behalf of another uid, so the owner rule is tried
// either way.
#include "platform/pathcheck.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace lw;

namespace {

constexpr uint OTHER_UID = 12345;

// The user to check for, with path made to belong to somebody else.
uint asAnotherUser(const QString& path) {
    if (geteuid() == 0) {
        if (lchown(QFile::encodeName(path).constData(), OTHER_UID, uid_t(-1)) != 0) return uint(-1);
        return 0;
    }
    return currentUser() + 1;
}

bool makeFile(const QString& path, mode_t mode) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write("\x7f"
            "ELF");
    f.close();
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool makeFolder(const QString& path, mode_t mode) {
    return QDir().mkpath(path) && chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

class TestPathCheck : public QObject {
    Q_OBJECT

private slots:
    void privateFolder_data() {
        QTest::addColumn<QString>("kind"); // "folder", "link", "file", "missing"
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("another");
        QTest::addColumn<QString>("refused"); // part of the reason, empty: accepted
        QTest::newRow("own, 0700") << "folder" << 0700 << false << "";
        QTest::newRow("0755") << "folder" << 0755 << false << "mode 0755";
        QTest::newRow("0770") << "folder" << 0770 << false << "mode 0770";
        QTest::newRow("0711") << "folder" << 0711 << false << "mode 0711";
        QTest::newRow("1777, like /tmp") << "folder" << 01777 << false << "mode 1777";
        QTest::newRow("0600, not searchable") << "folder" << 0600 << false << "mode 0600";
        QTest::newRow("another user's, 0700") << "folder" << 0700 << true << "belongs to uid";
        QTest::newRow("a link to a private folder") << "link" << 0700 << false << "is a link";
        QTest::newRow("a file") << "file" << 0700 << false << "not a folder";
        QTest::newRow("missing") << "missing" << 0700 << false << "No such file";
    }
    void privateFolder() {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(bool, another);
        QFETCH(QString, refused);
        QTemporaryDir dir;
        const QString path = dir.filePath("run");
        if (kind == "folder") QVERIFY(makeFolder(path, mode_t(mode)));
        if (kind == "file") QVERIFY(makeFile(path, mode_t(mode)));
        if (kind == "link") {
            QVERIFY(makeFolder(dir.filePath("real"), mode_t(mode)));
            QVERIFY(QFile::link(dir.filePath("real"), path));
            QVERIFY(privateFolderProblem(dir.filePath("real"), currentUser()).isEmpty());
        }
        const uint user = another ? asAnotherUser(path) : currentUser();
        const QString problem = privateFolderProblem(path, user);
        if (refused.isEmpty())
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        else
            QVERIFY2(problem.contains(refused), qPrintable(problem));
    }

    void codeFile_data() {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("another"); // "", "file", "folder": whose owner is another user
        QTest::addColumn<bool>("viaLink");
        QTest::addColumn<QString>("refused");
        QTest::newRow("own, 0755 in 0755") << 0755 << 0755 << "" << false << "";
        QTest::newRow("own, 0600 in 0700") << 0600 << 0700 << "" << false << "";
        QTest::newRow("through a link") << 0755 << 0755 << "" << true << "";
        QTest::newRow("file writable by group") << 0775 << 0755 << "" << false << "the file";
        QTest::newRow("file writable by others") << 0757 << 0755 << "" << false << "the file";
        QTest::newRow("folder writable by group") << 0755 << 0775 << "" << false << "its folder";
        QTest::newRow("folder 1777, like /tmp") << 0755 << 01777 << "" << false << "its folder";
        QTest::newRow("another user's file") << 0755 << 0755 << "file" << false << "belongs to uid";
        QTest::newRow("in another user's folder") << 0755 << 0755 << "folder" << false << "belongs to uid";
        QTest::newRow("a link to a file writable by others") << 0757 << 0755 << "" << true << "the file";
    }
    void codeFile() {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(QString, another);
        QFETCH(bool, viaLink);
        QFETCH(QString, refused);
        QTemporaryDir dir;
        const QString folder = dir.filePath("lighting");
        const QString file = folder + "/plugin.so";
        QVERIFY(makeFolder(folder, 0755));
        QVERIFY(makeFile(file, mode_t(fileMode)));
        QVERIFY(chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
        QString path = file;
        if (viaLink) {
            path = dir.filePath("link.so"); // the link lies in a private folder: the target counts
            QVERIFY(QFile::link(file, path));
        }
        uint user = currentUser();
        if (another == "file") user = asAnotherUser(file);
        if (another == "folder") user = asAnotherUser(folder);
        QString canonical;
        const QString problem = codeFileProblem(path, user, &canonical);
        if (refused.isEmpty()) {
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(canonical, QFileInfo(file).canonicalFilePath());
        } else {
            QVERIFY2(problem.contains(refused), qPrintable(problem));
            QVERIFY(canonical.isEmpty());
            // As root the file stays root's own, so only the folder can be the reason.
            if (another == "folder" && geteuid() == 0)
                QVERIFY2(problem.startsWith("its folder"), qPrintable(problem));
        }
    }

    // Root's files in root's folders (a system library) are trusted for any user; a missing
    // file is refused before anything is loaded.
    void systemFilesAndMissingOnes() {
        const QString shell = QFileInfo("/bin/sh").canonicalFilePath();
        QVERIFY(QFileInfo(shell).ownerId() == 0);
        QVERIFY2(codeFileProblem(shell, currentUser() + 1).isEmpty(), qPrintable(codeFileProblem(shell, 1)));
        QVERIFY(codeFileProblem("/nonexistent/plugin.so", currentUser()).contains("cannot be loaded"));
    }
};

QTEST_GUILESS_MAIN(TestPathCheck)
#include "tst_pathcheck.moc"

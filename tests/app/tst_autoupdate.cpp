// The update check and the usage report against a local HTTP server started here: the
// version rules, the request bodies decoded field by field, the answers "001" and "002",
// the updater, and servers that fail in every way the network can. Then, with nothing
// configured, an editor started under a guard that records every connection makes none.
#include "core/appglobals.h"
#include "app/autoupdate.h"
#include "app/dialogs.h"
#include "app/mainwindow.h"
#include "app/vkrgblightplayer.h"
#include "childeditor.h"
#include "devices/devicesetup.h"
#include "layout/controller_view.h"
#include "layout/controllersetup.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace lw;
using childeditor::waitFor;

namespace {

// The certificate and key of the https server, made for this run with openssl (files in
// the folder given), and trusted by this process while a TrustTestCertificate lives.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
    QString error;
    // Runs openssl synchronously for up to 30 seconds in the folder given; on any failure `error`
    // gets a text and `certificate` or `key` stays null, so callers check `error` before using
    // either.
    explicit TestCertificate(const QString& dir) {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                  dir + "/key.pem", "-out", dir + "/cert.pem"});
        // Three ways to fail are caught together: openssl did not start or did not end in time, it
        // crashed, or it ended with a non-zero code.
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            // Because the channels are merged, readAll holds openssl's standard output and its
            // error output together, which is what a maintainer needs to see when the certificate
            // is missing.
            error = "openssl (scripts/packages.txt) did not make a certificate: " + openssl.errorString() +
                    " " + QString::fromLocal8Bit(openssl.readAll());
            return;
        }
        QFile c(dir + "/cert.pem"), k(dir + "/key.pem");
        if (c.open(QIODevice::ReadOnly)) certificate = QSslCertificate(c.readAll(), QSsl::Pem);
        if (k.open(QIODevice::ReadOnly)) key = QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem);
        // An unreadable file leaves its object null, and either null object sets the error that
        // makes initTestCase fail.
        if (certificate.isNull() || key.isNull()) error = "the certificate made by openssl cannot be read";
    }
};
// Swaps the process-wide default TLS configuration for one whose trusted authorities are the test
// certificate alone, and puts the old one back when destroyed; while it lives, only the local
// https server can pass verification.
struct TrustTestCertificate {
    // Taken by the member initialiser before the constructor body runs, so it holds the
    // configuration as it was before the swap.
    QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    explicit TrustTestCertificate(const QSslCertificate& certificate) {
        QSslConfiguration c = before;
        c.setCaCertificates({certificate}); // this one alone
        QSslConfiguration::setDefaultConfiguration(c);
    }
    // Restoring matters because later rows run over plain http or without trust, and they must see
    // the configuration as it was before.
    ~TrustTestCertificate() { QSslConfiguration::setDefaultConfiguration(before); }
};

// With a certificate, hands every connection over encrypted with it.
class TlsServer : public QTcpServer {
public:
    // Not owned; null makes the server hand out plain sockets.
    const TestCertificate* tls = nullptr;

protected:
    // Called by QTcpServer once for each accepted descriptor, before newConnection is emitted.
    void incomingConnection(qintptr fd) override {
        if (!tls) {
            QTcpServer::incomingConnection(fd); // plain http
            return;
        }
        // Parented to the server, so a socket that is never taken is deleted with the server.
        auto* s = new QSslSocket(this);
        if (!s->setSocketDescriptor(fd)) {
            delete s;
            return;
        }
        s->setLocalCertificate(tls->certificate);
        s->setPrivateKey(tls->key);
        // Queued before the handshake begins, so nextPendingConnection returns it at once; a
        // QSslSocket reports readyRead only for decrypted data, so HttpServer::read sees plain
        // HTTP either way.
        addPendingConnection(s);
        s->startServerEncryption();
    }
};

// A small HTTP/1.1 server on 127.0.0.1 (https with a certificate) that records every
// request and answers as told.
class HttpServer : public QObject {
public:
    // Json answers 200 with the stored text; Error500 answers an empty 500; Silent never answers
    // and leaves the socket open; Huge streams 10 MiB without a length; RedirectLoop sends a 302
    // back to the same path.
    enum Mode { Json, Error500, Silent, Huge, RedirectLoop };
    struct Request {
        QByteArray method, path, contentType, body;
    };
    // Every complete request in order of arrival, including those that were never answered.
    QList<Request> requests;
    // A path missing here is answered with Error500 (see the lookup in read).
    QMap<QByteArray, QPair<Mode, QByteArray>> answers; // path -> how to answer

    // Listening on port 0 lets the system pick a free port, which base() reports; a failed listen
    // is recorded as a test failure and ends the constructor early.
    explicit HttpServer(const TestCertificate* tls = nullptr) {
        server.tls = tls;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // The loop drains every pending connection, since one newConnection signal can stand for
        // several.
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* c = server.nextPendingConnection()) {
                connect(c, &QTcpSocket::readyRead, this, [this, c] { read(c); });
                // The socket frees itself once the peer or disconnectFromHost closes it.
                connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
            }
        });
    }
    QString base() const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(server.tls ? "https" : "http").arg(server.serverPort());
    }
    // Counts exact matches of the raw request target, so a query string would make the path
    // differ.
    int count(const QByteArray& path) const {
        int n = 0;
        for (const Request& r : requests)
            n += r.path == path;
        return n;
    }

private:
    // Collects bytes per socket until the blank line that ends the headers, then waits again until
    // Content-Length bytes of body are in; only then is the request recorded and answered.
    void read(QTcpSocket* c) {
        QByteArray& buffer = pending[c];
        buffer += c->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        // Split on '\n' alone; the trailing '\r' of each line is removed by trimmed() on the
        // request line and on each header name and value.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Request r;
        // "POST /download/getVersionV1 HTTP/1.1" gives method "POST" and path
        // "/download/getVersionV1"; value() yields an empty array when a part is missing.
        const QList<QByteArray> first = lines[0].trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        int length = 0;
        for (const QByteArray& l : lines.mid(1)) {
            const int colon = l.indexOf(':');
            const QByteArray name = l.left(colon).trimmed().toLower(), value = l.mid(colon + 1).trimmed();
            // Without a Content-Length header the length stays 0 and the body is taken as empty.
            if (name == "content-length") length = value.toInt();
            if (name == "content-type") r.contentType = value;
        }
        // With the headers ending at offset 100 and a length of 20, at least 124 bytes are needed;
        // fewer means waiting for the next readyRead.
        if (buffer.size() < end + 4 + length) return;
        r.body = buffer.mid(end + 4, length);
        // The buffer goes before the answer is written, so a later request on the same socket
        // would start from nothing.
        pending.remove(c);
        requests << r;
        const auto how = answers.value(r.path, {Error500, {}});
        switch (how.first) {
        case Json:
            c->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(how.second.size()) + "\r\n\r\n" + how.second);
            // disconnectFromHost first flushes whatever is still queued for writing, so the whole
            // answer goes out before the close.
            c->disconnectFromHost();
            break;
        case Error500:
            c->write("HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            c->disconnectFromHost();
            break;
        // The client is left waiting, so only its own timeout ends the exchange (the "never
        // answers" row).
        case Silent:
            break;
        // Without a length or chunking, the body ends only when the connection closes, so the
        // client has to cap how much it accepts; the test expects the log line "answers more
        // than".
        case Huge: { // 10 MB of garbage, no length given
            c->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
            QByteArray junk(1 << 20, '\0');
            for (int i = 0; i < junk.size(); ++i)
                junk[i] = char((i * 7919) & 0xff);
            for (int i = 0; i < 10; ++i)
                c->write(junk);
            c->disconnectFromHost();
            break;
        }
        // The Location is the very URL just asked for, so following it brings another 302 every
        // time; failingServers allows at most 1 + MAX_REDIRECTS requests.
        case RedirectLoop:
            c->write("HTTP/1.1 302 Found\r\nLocation: " + base().toUtf8() + r.path +
                     "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            c->disconnectFromHost();
            break;
        }
    }
    TlsServer server;
    // Bytes of requests that are not yet complete, keyed by socket.
    QHash<QTcpSocket*, QByteArray> pending;
};

// The JSON object inside a body "ActiveData=<Base64>" (or plain Base64).
QJsonObject decode(QByteArray body) {
    // 11 is the length of "ActiveData="; a body that is not valid Base64 JSON gives an empty
    // object, which fails every field comparison.
    if (body.startsWith("ActiveData=")) body = body.mid(11);
    return QJsonDocument::fromJson(QByteArray::fromBase64(body)).object();
}

// Builds the server's answer {"Result_Code": code, "Data": {"version", "url", "note"}}, for
// example versionAnswer("001", "1.0.5", url, "") for an offered update.
QByteArray versionAnswer(const char* code, const char* version, const char* url, const char* note) {
    QJsonObject data{{"version", version}, {"url", url}, {"note", note}};
    return QJsonDocument(QJsonObject{{"Result_Code", code}, {"Data", data}}).toJson();
}

// Every message of the process once collect is installed; init empties it before each test.
QStringList logLines;
// As the installed handler it replaces the default output, so messages are stored and not printed;
// the type and context are ignored.
void collect(QtMsgType, const QMessageLogContext&, const QString& text) {
    logLines << text;
}
// A substring match against any stored line, so a short part of a message is enough.
bool logged(const QString& part) {
    for (const QString& l : logLines)
        if (l.contains(part)) return true;
    return false;
}

// The program's start in this process: the application controller with its update check
// and main window; the window goes with it.
struct Started {
    VKRGBLightPlayer player;
    // Deletes the window the player returns before the player member itself is destroyed.
    ~Started() { delete player.mainWindow(); }
};

} // namespace

class TestAutoUpdate : public QObject {
    Q_OBJECT
    QString settingsDir;
    // Holds the certificate files, the updater script and its output for the whole run.
    QTemporaryDir scratch;
    // Made once in initTestCase and shared by every https row.
    std::unique_ptr<TestCertificate> tls;

    // Each call opens the ini, adds or replaces only the keys given and writes on destruction, so
    // calls accumulate (versionAnswers writes the server address and the updater separately).
    void writeIni(const QMap<QString, QVariant>& keys) {
        QSettings ini(settingsDir + "/Fanpositionini.ini", QSettings::IniFormat);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            ini.setValue(it.key(), it.value());
    }
    QString file(const QString& name) const { return settingsDir + "/" + name; }
    // A missing or unreadable file reads as an empty string, as does an empty file; rows use "" to
    // mean "no file".
    QString readFile(const QString& name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A failed open is recorded as a failure but returns from this helper only, so the test goes
    // on.
    void writeFile(const QString& name, const QByteArray& text) const {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // An updater that writes its arguments and folder to updater.out.
    QString makeUpdater() {
        // The script writes its argument count and first argument to a .tmp file and then renames
        // it to updater.out, so a waiting test never reads a half-written file; the expected text
        // is "1\nLumaweave;en;1.0.4\n".
        const QString path = scratch.filePath("updater.sh");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + scratch.filePath("updater.out").toUtf8() +
                ".tmp\"\n"
                "mv \"" +
                scratch.filePath("updater.out").toUtf8() + ".tmp\" \"" +
                scratch.filePath("updater.out").toUtf8() + "\"\n");
        f.close();
        // Read, write and execute for the owner only; the path is returned, or an empty string
        // when the script could not be created.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

private slots:
    void initTestCase() {
        // The device transport starts on a virtual rig, so no hardware is needed.
        QVERIFY(setupDeviceTransport({"Lumaweave", "--virtual-rig"}));
        settingsDir = computeAppPaths(QCoreApplication::applicationDirPath()).settingsDir;
        // Installed before anything logs, so no message of the run escapes logLines.
        qInstallMessageHandler(collect);
        tls = std::make_unique<TestCertificate>(scratch.path());
        // A missing certificate stops the whole test case here, since every https row depends on
        // it.
        QVERIFY2(tls->error.isEmpty(), qPrintable(tls->error));
    }

    // Each test starts from an empty settings folder, no updater output and no stored log lines.
    void init() {
        QDir(settingsDir).removeRecursively();
        QDir().mkpath(settingsDir);
        QFile::remove(scratch.filePath("updater.out"));
        logLines.clear();
    }

    // "lower" is true when b counts below a. As the row names show, later fields compare as if
    // padded to three digits (10 reads 100, 4 reads 400), so 1.0.10 is below 1.0.4 and 1.0.4
    // equals 1.0.40; a text field reads 0, so 2.x.1 is 2.0.1, above 1.9.9.
    void compareVersion_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("lower");
        QTest::newRow("1.0.10 vs 1.0.4: 100 < 400") << "1.0.10"
                                                    << "1.0.4" << false;
        QTest::newRow("1.1.0 vs 1.0.999") << "1.1.0"
                                          << "1.0.999" << true;
        QTest::newRow("1.0.4 vs 1.0.3") << "1.0.4"
                                        << "1.0.3" << true;
        QTest::newRow("equal") << "1.0.4"
                               << "1.0.4" << false;
        QTest::newRow("1.0.4 vs 1.0.40: same after normalising") << "1.0.4"
                                                                 << "1.0.40" << false;
        QTest::newRow("higher major") << "1.9.9"
                                      << "2.0.0" << false;
        QTest::newRow("text fields read 0") << "2.x.1"
                                            << "1.9.9" << true;
        QTest::newRow("empty") << ""
                               << "" << false;
    }
    void compareVersion() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, lower);
        QCOMPARE(lw::compareVersion(a, b), lower);
    }

    // The parameter is "Lumaweave;<code>;<version>" with one code for each entry of LANGUAGES;
    // codes differ in case ("en" and "EN"), and compare exactly. An index out of range falls back
    // to "EN".
    void updaterParameterByLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("parameter");
        const char* expected[LANGUAGE_COUNT] = {"en", "tc", "CN", "JP", "EN", "EN",
                                                "FR", "DE", "EN", "EN", "TH"};
        for (int i = 0; i < LANGUAGE_COUNT; ++i)
            QTest::newRow(LANGUAGES[i].file) << i << QStringLiteral("Lumaweave;%1;1.0.4").arg(expected[i]);
        QTest::newRow("out of range") << 99 << "Lumaweave;EN;1.0.4";
    }
    void updaterParameterByLanguage() {
        QFETCH(int, language);
        QFETCH(QString, parameter);
        QCOMPARE(updaterParameter(language, "1.0.4"), parameter);
    }

    // The identifier: kept once written, taken from the program's folder, else created.
    void readUUIDKeepsCopiesOrCreates() {
        // On the first call there is no file, so a random (version 4) UUID is made; the second
        // call must return the same one from the file.
        const QString made = readUUID(settingsDir, scratch.path());
        QVERIFY(QUuid::fromString(made).version() == QUuid::Random);
        QCOMPARE(readUUID(settingsDir, scratch.path()), made);
        QFile::remove(file("UUID.txt"));
        QTemporaryDir app;
        QFile shipped(app.filePath("UUID.txt"));
        QVERIFY(shipped.open(QIODevice::WriteOnly));
        // Text around the braces shows that the braced identifier is picked out of other text; it
        // is then copied into the settings folder.
        shipped.write("id: {0c1e8a2d-7f5b-4e53-9d7e-2b6f1a9c3d44} end\n");
        shipped.close();
        QCOMPARE(readUUID(settingsDir, app.path()), "{0c1e8a2d-7f5b-4e53-9d7e-2b6f1a9c3d44}");
        QVERIFY(readFile("UUID.txt").contains("{0c1e8a2d-7f5b-4e53-9d7e-2b6f1a9c3d44}"));
    }

    // Start-up with nothing configured: one log line, no request.
    void nothingConfiguredSendsNothing() {
        // No ini is written, so there is no server address; this server only proves that nothing
        // arrives.
        HttpServer server; // would see anything sent to the usual place
        {
            Started started;
            VKRGBLightPlayer& player = started.player;
            // A fixed wait, since an absence cannot be awaited.
            QTest::qWait(300);
            QVERIFY(logged("no update server set"));
            QVERIFY(!player.installationId().isEmpty());
        }
        // Checked after Started is destroyed, so nothing sent during shutdown escapes the count.
        QCOMPARE(server.requests.size(), 0);
    }

    // "Version.txt" older than the running version: the success report, nothing else.
    void finishedUpdateIsReported() {
        HttpServer server;
        writeIni({{"/UpdateServer", server.base()}});
        writeFile("Version.txt", "1.0.3");
        writeFile("VK_update.exe", "old package");
        Started started;
        VKRGBLightPlayer& player = started.player;
        // The report is the one request; the second count after 200 ms shows that no version query
        // follows it.
        QTRY_COMPARE(server.requests.size(), 1);
        QTest::qWait(200);
        QCOMPARE(server.requests.size(), 1);
        const HttpServer::Request& r = server.requests[0];
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/download/getVersionV1"));
        QCOMPARE(r.contentType, QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(r.body.startsWith("ActiveData="));
        const QJsonObject o = decode(r.body);
        // Exactly five fields, all checked below; "updateVersion" is the running version and
        // "currentVersion" is the one read from Version.txt.
        QCOMPARE(o.size(), 5);
        QCOMPARE(o["UUID"].toString(), player.installationId());
        QCOMPARE(o["command_type"].toString(), "Mj403");
        QCOMPARE(o["currentVersion"].toString(), "1.0.3");
        QCOMPARE(o["updateVersion"].toString(), "1.0.4");
        QCOMPARE(o["status"].toString(), "ok");
        // Once reported, both the version file and the old package are removed.
        QVERIFY(!QFile::exists(file("Version.txt")));
        QVERIFY(!QFile::exists(file("VK_update.exe")));
    }

    // The answers to the version query, with the version file as written by the last update.
    // Only an answer over https starts the updater or keeps the download address.
    void versionAnswers_data() {
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("versionFile"); // empty: none
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("updater");    // an updater is configured
        QTest::addColumn<bool>("runs");       // the updater ran
        QTest::addColumn<QString>("note");    // the note shown, empty: none
        QTest::addColumn<QString>("link");    // the download link shown
        QTest::addColumn<QString>("fileUrl"); // fileUrl.txt, empty: none
        QTest::addColumn<QString>("why");     // a log line that says why nothing started
        // An https address, so only the transport of the answer decides what is accepted.
        const QByteArray url = "https://downloads.example.org/Lumaweave-1.0.5.deb";
        const QString newer = "A newer version of Lumaweave is available.";
        const QString overHttp = "the answer came over http";
        QTest::newRow("001 lower: the note, nothing started")
            << false << "1.0.4" << versionAnswer("001", "1.0.3", url, "Fixes the ruler.") << true << false
            << "Fixes the ruler."
            << ""
            << ""
            << "";
        QTest::newRow("001 same version: the note")
            << false << "" << versionAnswer("001", "1.0.4", url, "This version.") << true << false
            << "This version."
            << ""
            << ""
            << "";
        QTest::newRow("001 higher over https: both files, the updater runs")
            << true << "" << versionAnswer("001", "1.0.5", url, "") << true << true << ""
            << "" << QString(url) << "";
        // Over http the link is shown but the address is not kept in fileUrl.txt and no updater
        // starts; the log names the updater as the reason.
        QTest::newRow("001 higher over http: the link, nothing started, no address kept")
            << false << "" << versionAnswer("001", "1.0.5", url, "") << true << false << newer << QString(url)
            << ""
            << "the updater";
        QTest::newRow("001 higher over https without updater: the link")
            << true << "" << versionAnswer("001", "1.0.5", url, "") << false << false << newer << QString(url)
            << QString(url) << "";
        QTest::newRow("001 higher over http without updater: the link")
            << false << "" << versionAnswer("001", "1.0.5", url, "") << false << false << newer << QString(url)
            << ""
            << overHttp;
        // A file: address is refused outright: no note, no link, no kept address, no updater.
        QTest::newRow("001 higher, address not a web one: nothing")
            << true << "" << versionAnswer("001", "1.0.5", "file:///etc/passwd", "") << true << false << ""
            << ""
            << ""
            << "is not an http or https address";
        // A 002 answer carries no address, so even without an updater only the note shows.
        QTest::newRow("002 higher without updater: the note, no link")
            << true << "" << versionAnswer("002", "1.1.0", "", "") << false << false << newer << ""
            << ""
            << "";
        QTest::newRow("002 higher over https: the updater runs")
            << true << "" << versionAnswer("002", "1.1.0", "", "") << true << true << ""
            << ""
            << ""
            << "";
        QTest::newRow("002 higher over http: nothing started")
            << false << "" << versionAnswer("002", "1.1.0", "", "") << true << false << newer << ""
            << ""
            << overHttp;
        QTest::newRow("002 lower: nothing")
            << true << "" << versionAnswer("002", "1.0.3", "", "") << true << false << ""
            << ""
            << ""
            << "";
        QTest::newRow("other code: nothing")
            << false << "" << versionAnswer("003", "9.9.9", url, "x") << true << false << ""
            << ""
            << ""
            << "";
    }
    void versionAnswers() {
        QFETCH(bool, https);
        QFETCH(QString, versionFile);
        QFETCH(QByteArray, answer);
        QFETCH(bool, updater);
        QFETCH(bool, runs);
        const bool updaterRan = runs;
        QFETCH(QString, note);
        QFETCH(QString, link);
        QFETCH(QString, fileUrl);
        QFETCH(QString, why);
        std::unique_ptr<TrustTestCertificate> trust;
        if (https) trust = std::make_unique<TrustTestCertificate>(tls->certificate);
        // The TrustTestCertificate declared above outlives the server and the editor, since locals
        // are destroyed in reverse order.
        HttpServer server(https ? tls.get() : nullptr);
        server.answers["/download/getVersionV1"] = {HttpServer::Json, answer};
        // With the trailing slash, a doubled slash in the joined path would miss the answers entry
        // and be answered with a 500.
        writeIni({{"/UpdateServer", server.base() + "/"}});
        if (updater) writeIni({{"/UpdaterProgram", makeUpdater()}});
        if (!versionFile.isEmpty()) writeFile("Version.txt", versionFile.toUtf8());

        Started started;
        VKRGBLightPlayer& player = started.player;
        AutoUpdate* dialog = player.autoUpdate();
        QVERIFY(dialog);
        QTRY_COMPARE(server.requests.size(), 1);
        // The query is exactly these two fields; the "001 lower" row's Version.txt equals the
        // running version, so no success report is sent ahead of it.
        QCOMPARE(decode(server.requests[0].body), (QJsonObject{{"getUrl", 1}, {"command_type", "Mj403"}}));
        QVERIFY(server.requests[0].body.startsWith("ActiveData="));
        // Either log line means the answer has been handled; a row that never logs either fails on
        // timeout here.
        QTRY_VERIFY(logged("finishedSlot----------End") || logged("no update"));
        // A network error fails the row, and all log lines are printed to show why.
        QVERIFY2(!logged("handle errors here"), qPrintable(logLines.join('\n')));
        const QString out = scratch.filePath("updater.out");
        if (updaterRan) {
            QTRY_VERIFY(QFile::exists(out));
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // One argument, the parameter for language index 0 and version 1.0.4; the version file
            // then holds the running version, ready for the success report of the next start.
            QCOMPARE(f.readAll(), QByteArray("1\nLumaweave;en;1.0.4\n"));
            QCOMPARE(readFile("Version.txt"), "1.0.4");
        } else {
            // Without an expected run, a fixed wait stands in for the time the updater would need.
            QTest::qWait(300);
            QVERIFY(!QFile::exists(out));
        }
        // The dialog is visible exactly when a note is expected.
        QCOMPARE(dialog->isVisible(), !note.isEmpty());
        if (!note.isEmpty()) QCOMPARE(dialog->noteText()->toPlainText(), note);
        QCOMPARE(dialog->downloadLink()->isVisible(), !link.isEmpty());
        if (!link.isEmpty()) QVERIFY(dialog->downloadLink()->text().contains("href=\"" + link + "\""));
        // Compared as text, so "" covers both a missing file and an empty one.
        QCOMPARE(readFile("fileUrl.txt"), fileUrl);
        if (!why.isEmpty()) QVERIFY2(logged(why), qPrintable(logLines.join('\n')));
        if (dialog->isVisible()) {
            // The close button hides the dialog again.
            QTest::mouseClick(dialog->findChild<QPushButton*>("closeNote"), Qt::LeftButton);
            QVERIFY(!dialog->isVisible());
        }
    }

    // An update file that cannot be written is a failure: no updater starts, the note shows
    // the address, and the log says why.
    void unwritableUpdateFileStartsNothing() {
        TrustTestCertificate trust(tls->certificate);
        HttpServer server(tls.get());
        const QByteArray url = "https://downloads.example.org/Lumaweave-1.0.5.deb";
        server.answers["/download/getVersionV1"] = {HttpServer::Json, versionAnswer("001", "1.0.5", url, "")};
        writeIni({{"/UpdateServer", server.base()}, {"/UpdaterProgram", makeUpdater()}});
        // A folder in the file's place makes any attempt to write the file fail, whatever the
        // permissions.
        QVERIFY(QDir(settingsDir).mkdir("fileUrl.txt")); // even root cannot write a file there
        Started started;
        QTRY_VERIFY(logged("finishedSlot----------End"));
        QVERIFY(logged("cannot write"));
        QVERIFY(logged("no updater is started"));
        QTest::qWait(300);
        QVERIFY(!QFile::exists(scratch.filePath("updater.out")));
        // The link still shows, so the user can fetch the update by hand.
        QVERIFY(started.player.autoUpdate()->downloadLink()->isVisible());
    }

    // A kill between writing an update file and renaming it over the old one leaves the old
    // file whole (or none, when there was none); without the kill the new one is in place.
    void updateFilesSurviveAKill_data() {
        QTest::addColumn<QString>("name");
        // A null array means the file does not exist before the run; an empty array would mean an
        // empty file.
        QTest::addColumn<QByteArray>("before"); // null: no file
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("UUID.txt, first written") << "UUID.txt" << QByteArray()
                                                 << QByteArray("{0c1e8a2d-7f5b-4e53-9d7e-2b6f1a9c3d44}");
        QTest::newRow("Version.txt") << "Version.txt" << QByteArray("1.0.3") << QByteArray("1.0.4");
        QTest::newRow("fileUrl.txt") << "fileUrl.txt" << QByteArray("https://downloads.example.org/a.deb")
                                     << QByteArray("https://downloads.example.org/Lumaweave-1.0.5.deb");
    }
    void updateFilesSurviveAKill() {
        QFETCH(QString, name);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (!before.isNull()) writeFile(name, before);
        // Runs the helper child that writes `after` into the named file in the settings folder;
        // with kill, the rename-killing library is preloaded and told the file name.
        auto run = [&](bool kill) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (kill) {
                env.insert("LD_PRELOAD", qEnvironmentVariable("LW_TEST_BIN_DIR") + "/lw_killonrename.so");
                env.insert("LW_KILL_ON_RENAME", name);
                // Appends verify_asan_link_order=0, so a sanitizer build does not refuse to run
                // because a preloaded library comes before its runtime.
                env.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
            }
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(qEnvironmentVariable("LW_TEST_BIN_DIR") + "/lw_updatefilechild",
                        {settingsDir, name, QString::fromUtf8(after)});
            // A child that hangs gives "did not end"; otherwise the exit kind and code are
            // returned as text for QCOMPARE to print.
            if (!child.waitForFinished(20000)) return QString("did not end");
            if (child.exitStatus() == QProcess::CrashExit) return QString("killed %1").arg(child.exitCode());
            return QString("exit %1").arg(child.exitCode());
        };
        // Being killed shows the child reached the rename of this very file; the old content must
        // then be untouched, or no file at all.
        QCOMPARE(run(true), QString("killed %1").arg(SIGKILL)); // it did reach the rename
        QCOMPARE(QFile::exists(file(name)), !before.isNull());
        QCOMPARE(readFile(name).toUtf8(), before.isNull() ? QByteArray() : before);
        // Without the preload the same child ends normally and the new content replaces the old.
        QCOMPARE(run(false), QString("exit 0"));
        QCOMPARE(readFile(name).toUtf8(), after);
    }

    // An empty or damaged identifier is made again; a damaged version file counts as
    // unknown (the version query goes out, no update is reported as done) and goes.
    void damagedIdentifierIsMadeAgain_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("cut short") << QByteArray("{0c1e8a2d-7f5b-4e");
        QTest::newRow("braces around nothing") << QByteArray("{}");
        QTest::newRow("not a UUID") << QByteArray("{not-an-identifier-at-all-0000000000}");
    }
    void damagedIdentifierIsMadeAgain() {
        QFETCH(QByteArray, text);
        writeFile("UUID.txt", text);
        // Every damaged form must give a fresh random UUID, written back as the whole file
        // content.
        const QString id = readUUID(settingsDir, scratch.path());
        QVERIFY2(QUuid::fromString(id).version() == QUuid::Random, qPrintable(id));
        QCOMPARE(readFile("UUID.txt"), id);
        QCOMPARE(readUUID(settingsDir, scratch.path()), id); // and kept from then on
    }
    void damagedVersionFileIsUnknown_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("cut short after a dot") << QByteArray("1.0.");
        QTest::newRow("two fields") << QByteArray("1.0");
        QTest::newRow("zero bytes") << QByteArray(5, '\0');
        QTest::newRow("text") << QByteArray("garbage");
    }
    void damagedVersionFileIsUnknown() {
        QFETCH(QByteArray, text);
        HttpServer server;
        // A "003" answer leads to nothing further, so only the handling of the damaged file is
        // seen.
        server.answers["/download/getVersionV1"] = {HttpServer::Json, versionAnswer("003", "", "", "")};
        writeIni({{"/UpdateServer", server.base()}});
        writeFile("Version.txt", text);
        Started started;
        QTRY_COMPARE(server.requests.size(), 1);
        QCOMPARE(decode(server.requests[0].body), (QJsonObject{{"getUrl", 1}, {"command_type", "Mj403"}}));
        // A damaged file must not count as an older version, so no success report is sent; the log
        // says why and the file is removed.
        QVERIFY(!logged("Update Success"));
        QVERIFY(logged("holds no version"));
        QVERIFY(!QFile::exists(file("Version.txt")));
    }

    // A server that fails: the program runs on and only logs.
    void failingServers_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("log");
        QTest::newRow("never answers") << int(HttpServer::Silent) << "handle errors here";
        QTest::newRow("500") << int(HttpServer::Error500) << "handle errors here";
        QTest::newRow("10 MB of garbage") << int(HttpServer::Huge) << "answers more than";
        QTest::newRow("redirect loop") << int(HttpServer::RedirectLoop) << "handle errors here";
        QTest::newRow("not JSON") << int(HttpServer::Json) << "not a JSON object";
    }
    void failingServers() {
        QFETCH(int, mode);
        QFETCH(QString, log);
        HttpServer server;
        // Only the Json mode serves this text, and as it is not a JSON object the check must log
        // so.
        server.answers["/download/getVersionV1"] = {HttpServer::Mode(mode),
                                                    "{\"Result_Code\": \"001\", garbage"};
        writeIni({{"/UpdateServer", server.base()}, {"/UpdaterProgram", makeUpdater()}});
        QElapsedTimer t;
        t.start();
        Started started;
        VKRGBLightPlayer& player = started.player;
        // Waits beyond the network timeout, but the elapsed-time check below requires the check to
        // have given up within the timeout plus 3 seconds.
        QVERIFY(waitFor([&] { return logged(log); }, NETWORK_TIMEOUT_MS + 5000));
        QVERIFY(t.elapsed() < NETWORK_TIMEOUT_MS + 3000);
        // Bounds how many redirects are followed in the loop row.
        QVERIFY(server.requests.size() <= 1 + MAX_REDIRECTS);
        // After any failure the window stays up, no dialog shows, and no version file or updater
        // output appears.
        QVERIFY(player.mainWindow()->isVisible());
        QVERIFY(!player.autoUpdate()->isVisible());
        QVERIFY(!QFile::exists(file("Version.txt")));
        QVERIFY(!QFile::exists(scratch.filePath("updater.out")));
    }

    // The usage report: off by default; switched on with the settings' check box, it
    // follows the completed set-up with the country of the geolocation answer.
    void usageReportFollowsTheCheckBox() {
        HttpServer server;
        server.answers["/geo"] = {HttpServer::Json, R"({"country": "Norway", "city": "Bergen"})"};
        server.answers["/push_api/RecordVKSoft"] = {HttpServer::Json, "{}"};
        // The geolocation service is the local /geo path, so both of its answers below come from
        // this server.
        writeIni({{"/UpdateServer", server.base()}, {"/GeolocationService", server.base() + "/geo"}});
        server.answers["/download/getVersionV1"] = {HttpServer::Json, versionAnswer("003", "", "", "")};
        Started started;
        VKRGBLightPlayer& player = started.player;
        MainWindow& w = *player.mainWindow();
        // Only the version query so far, answered with "003" so it leads to nothing.
        QTRY_COMPARE(server.requests.size(), 1); // the version query
        Controller_view* page = w.controllerView();
        QVERIFY(page->isVisible());
        // Going by the device counts checked below, these picks give two Orbix Plus and one Orbix
        // Quad.
        page->edit_box(0);
        page->currentIndex(1, 1); // "Orbix Plus"
        page->currentIndex(2, 1);
        page->edit_box(1);
        page->currentIndex(1, 17); // "Orbix Quad"
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        QVERIFY(!page->isVisible());
        QTest::qWait(300);
        // With the report off by default, finishing the set-up sends nothing.
        QCOMPARE(server.requests.size(), 1); // off: nothing

        QCheckBox* box = w.settingsView()->usageReportBox();
        QVERIFY(!box->isChecked());
        // The settings button on the title strip opens the settings view that holds the check box.
        QTest::mouseClick(w.titleStrip()->findChild<QPushButton*>("btn_set"), Qt::LeftButton);
        QVERIFY(w.settingsView()->isVisible());
        // A single click stores UsageReport = 1 in the ini at once.
        box->click();
        QVERIFY(QSettings(file("Fanpositionini.ini"), QSettings::IniFormat).value("/UsageReport").toInt() ==
                1);

        w.slotMenu_New(); // back to the set-up page, and "Done" again
        // The save question is answered with its button 2, which brings back the set-up page.
        QTest::mouseClick(w.saveQuestion()->button(2), Qt::LeftButton);
        QVERIFY(page->isVisible());
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        // Finishing again now sends one report, after one geolocation query.
        QTRY_COMPARE(server.count("/push_api/RecordVKSoft"), 1);
        QCOMPARE(server.count("/geo"), 1);
        const HttpServer::Request& r = server.requests.last();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.contentType, QByteArray("application/x-www-form-urlencoded"));
        const QJsonObject o = decode(r.body);
        QCOMPARE(o["UUID"].toString(), player.installationId());
        QCOMPARE(o["Type"].toString(), "1");
        // The "city" field carries the geolocation answer's country, not its city.
        QCOMPARE(o["city"].toString(), "Norway");
        const QJsonObject device = o["device"].toObject();
        QCOMPARE(device["OrbixPlus"].toString(), "2");
        QCOMPARE(device["OrbixQuad"].toString(), "1");
        QCOMPARE(device["Keyboard"].toString(), "1"); // the rig's keyboard
        QCOMPARE(device["GlacioRGB"].toString(), "0");
        QCOMPARE(device["PumpReservoir"].toString(), "0");
        QCOMPARE(device["PumpReservoirPlus"].toString(), "0");
        // Every one of the 22 device counts is sent, including those that are zero.
        QCOMPARE(device.size(), 22);

        // A geolocation answer without a country: no report.
        server.answers["/geo"] = {HttpServer::Json, R"({"city": "Bergen"})"};
        w.slotMenu_New();
        QTest::mouseClick(w.saveQuestion()->button(2), Qt::LeftButton);
        QTest::mouseClick(page->doneButton(), Qt::LeftButton);
        // Geolocation is still asked for, but without a country no report follows.
        QTRY_COMPARE(server.count("/geo"), 2);
        QTest::qWait(300);
        QCOMPARE(server.count("/push_api/RecordVKSoft"), 1);
    }

    // An editor started with nothing configured under a guard that records (and refuses)
    // every connection: only the companion's local port is ever contacted. The guard
    // itself is shown to see the editor's connections with a server that lies outside.
    void startConnectsNowhere_data() {
        QTest::addColumn<QString>("server");
        QTest::newRow("nothing configured") << "";
        // The address is not a loopback one, so the guard must log the refused connection; this
        // shows the guard sees the editor's connections at all.
        QTest::newRow("guard control: a server outside") << "http://192.0.2.1:9";
    }
    void startConnectsNowhere() {
        QFETCH(QString, server);
        childeditor::Home home;
        if (!server.isEmpty()) home.writeIni({{"/UpdateServer", server}});
        const QString log = home.dir.filePath("net.log");
        QProcess editor;
        editor.setProcessEnvironment(home.guardedEnv(log));
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The editor runs as its own process, since the guard's log only covers a process started
        // with the guarded environment.
        editor.start(qEnvironmentVariable("LW_BIN_DIR") + "/Lumaweave", {"--virtual-rig"});
        QVERIFY(editor.waitForStarted(5000));
        // The update check has run once the identifier exists; the companion's message
        // goes out from the window's construction.
        QVERIFY(waitFor([&] { return QFile::exists(home.settingsDir() + "/UUID.txt"); }, 20000));
        QVERIFY(waitFor([&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("127.0.0.1 5489");
        }));
        // A further 1.5 seconds gives any later connection a chance to appear, and the editor must
        // still be running.
        QTest::qWait(1500);
        QCOMPARE(editor.state(), QProcess::Running);
        childeditor::stop(editor);
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList others;
        // Drops the allowed connection and every "local" line; in the first row nothing may
        // remain, in the control row the outside connection must be there.
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty() && line != "connect 127.0.0.1 5489" && !line.startsWith("local "))
                others << QString::fromUtf8(line);
        if (server.isEmpty())
            QCOMPARE(others, QStringList());
        else
            QVERIFY2(others.contains("connect 192.0.2.1 9"), qPrintable(others.join(" | ")));
    }
};

QTEST_MAIN(TestAutoUpdate)
#include "tst_autoupdate.moc"

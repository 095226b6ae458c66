/*
 * Implements the online update check and the usage report. Free functions read the ini settings,
 * parse and compare versions, keep the update files in the settings folder and build the JSON
 * request bodies. BoundedNetwork wraps a QNetworkAccessManager so that each request carries a
 * time-out, a redirect limit and a size cap. UpdateCheck posts either a version query or, after an
 * earlier run left an older version in Version.txt, an update-success record. Its finishedSlot
 * then decides from the answer whether to show a note, show a download link or start the updater.
 * UsageReport first GETs the country from the geolocation service, then posts the pending report
 * with it.
 */
#include "app/autoupdatecheck.h"

#include "core/appglobals.h"
#include "app/startup.h"
#include "layout/controllersetup.h"
#include "core/devicecatalog.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QRegularExpression>
#include <QUuid>

namespace lw {

const char* const UPDATE_SERVER_KEY = "/UpdateServer";
const char* const GEOLOCATION_KEY = "/GeolocationService";
const char* const UPDATER_PROGRAM_KEY = "/UpdaterProgram";
const char* const USAGE_REPORT_KEY = "/UsageReport";
const char* const VERSION_PATH = "/download/getVersionV1";
const char* const USAGE_PATH = "/push_api/RecordVKSoft";
const char* const PRODUCT_NAME = "Lumaweave";

namespace {

QUrl webAddress(const QSettings& ini, const char* key) {
    const QString text = ini.value(QLatin1String(key)).toString().trimmed();
    if (text.isEmpty()) return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty()) {
        qWarning().noquote() << "settings:" << key << "=" << text
                             << "is not an http or https address - left unset";
        return {};
    }
    return url;
}

// The server's address with a fixed path appended to its own.
QUrl onServer(const QUrl& server, const char* path) {
    QUrl url = server;
    QString base = server.path();
    while (base.endsWith('/'))
        base.chop(1);
    url.setPath(base + QLatin1String(path));
    return url;
}

QByteArray activeData(const QJsonObject& object) {
    // A single form field: "ActiveData=" followed by the base64 of the indented JSON text.
    return "ActiveData=" + QJsonDocument(object).toJson().toBase64();
}

} // namespace

// The ini is read anew on every call, so a change to the file takes effect at the next call. The
// report flag is set only when readIniInt returns 1.
OnlineSettings readOnlineSettings(const QString& fanIniPath) {
    QSettings ini(fanIniPath, QSettings::IniFormat);
    OnlineSettings s;
    s.server = webAddress(ini, UPDATE_SERVER_KEY);
    s.geolocation = webAddress(ini, GEOLOCATION_KEY);
    s.updater = ini.value(QLatin1String(UPDATER_PROGRAM_KEY)).toString().trimmed();
    s.usageReport = readIniInt(ini, QLatin1String(USAGE_REPORT_KEY), 0, 1, 0) == 1;
    return s;
}

// A missing, non-numeric or negative field reads 0. Worked: "2.1.5" gives {2,1,500}, "2.1.45"
// gives {2,1,450}, and "2.1.123" stays {2,1,123}. So "2.1.5" and "2.1.50" compare equal, and a
// patch of 1000 or more is left unscaled.
VersionNumber parseVersion(const QString& text) {
    const QStringList f = text.trimmed().split('.');
    auto field = [&f](int i) {
        bool ok = false;
        const int v = i < f.size() ? f[i].toInt(&ok) : 0;
        return ok && v >= 0 ? v : 0;
    };
    VersionNumber v{field(0), field(1), field(2)};
    if (v.patch < 10)
        v.patch *= 100;
    else if (v.patch < 100)
        v.patch *= 10;
    return v;
}

bool compareVersion(const QString& a, const QString& b) {
    const VersionNumber x = parseVersion(a), y = parseVersion(b);
    // Fields are compared in order: major, then minor, then patch. Equal versions give false. For
    // example, compareVersion("1.3.0", "1.2.9") is true, and compareVersion("1.2.9", "1.3.0") is
    // false.
    if (y.major != x.major) return y.major < x.major;
    if (y.minor != x.minor) return y.minor < x.minor;
    return y.patch < x.patch;
}

bool writeUpdateFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    // A temporary file beside it, flushed to the disk, then renamed over the old one: a crash
    // leaves the old file or the new one, never a part.
    QSaveFile f(dir + "/" + name);
    // A short write counts as a failure too. commit() does the rename, and cancelWriting()
    // discards the temporary file.
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit()) return true;
    qWarning().noquote() << "update check: cannot write" << f.fileName() << "-" << f.errorString();
    f.cancelWriting();
    return false;
}

QString readVersionFile(const QString& dir) {
    QFile f(dir + "/Version.txt");
    if (!f.exists()) return QString();
    const QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.read(64)).trimmed() : QString();
    static const QRegularExpression version(QStringLiteral("^\\d{1,9}\\.\\d{1,9}\\.\\d{1,9}$"));
    if (version.match(text).hasMatch()) return text;
    qWarning().noquote() << "update check:" << f.fileName() << "holds no version (" << text.left(20)
                         << ") - the version before is unknown";
    return QString();
}

// Takes the text from the first '{' to the next '}' and keeps it only if QUuid parses it. For
// example, "id {…}\n" yields the braced part, and a text without both braces yields empty.
QString uuidIn(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    const int open = text.indexOf('{');
    const int close = open < 0 ? -1 : text.indexOf('}', open);
    const QString id = close < 0 ? QString() : text.mid(open, close - open + 1);
    return QUuid::fromString(id).isNull() ? QString() : id;
}

QString readUUID(const QString& settingsDir, const QString& appDir) {
    auto read = [](const QString& path) {
        QFile f(path);
        // Reads at most 4096 bytes. A file that cannot be opened reads as empty, and so as holding
        // no identifier.
        return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
    };
    const QString mine = settingsDir + "/UUID.txt";
    if (QFile::exists(mine)) {
        const QString id = uuidIn(read(mine));
        if (!id.isEmpty()) return id;
        qWarning().noquote() << "update check:" << mine << "holds no identifier - it is made again";
    } else {
        qDebug() << "APPDATA File not find";
    }
    // The folder is made before either branch below writes into it.
    QDir().mkpath(settingsDir);
    const QString shipped = appDir + "/UUID.txt";
    if (QFile::exists(shipped)) {
        const QByteArray bytes = read(shipped);
        const QString id = uuidIn(bytes);
        if (!id.isEmpty()) {
            qDebug() << "file1(UUID.txt) find";
            // The shipped file's bytes are copied as they are. The write's result is not checked,
            // and the identifier is returned either way.
            writeUpdateFile(settingsDir, QStringLiteral("UUID.txt"), bytes);
            return id;
        }
        qWarning().noquote() << "update check:" << shipped << "holds no identifier - not copied";
    }
    qDebug() << "file1(UUID.txt) not find";
    // Written with braces, so that uuidIn finds it again on the next read.
    const QString id = QUuid::createUuid().toString(QUuid::WithBraces);
    writeUpdateFile(settingsDir, QStringLiteral("UUID.txt"), id.toUtf8());
    return id;
}

// Looks up the translation file of LANGUAGES[languageIndex] in the table below. An index outside
// the range, or a file that is not listed, keeps "EN". For example, an index whose file is
// "Language/de.qm" with version "1.2.3" gives the product name, then ";DE;1.2.3".
QString updaterParameter(int languageIndex, const QString& version) {
    // The updater's language codes, by the translation in use.
    const struct {
        const char* file;
        const char* code;
    } codes[] = {{"Language/en.qm", "en"}, {"Language/tc.qm", "tc"}, {"Language/cn.qm", "CN"},
                 {"Language/de.qm", "DE"}, {"Language/fr.qm", "FR"}, {"Language/ja.qm", "JP"},
                 {"Language/th.qm", "TH"}};
    QString code = QStringLiteral("EN");
    if (languageIndex >= 0 && languageIndex < LANGUAGE_COUNT)
        for (const auto& c : codes)
            if (qstrcmp(LANGUAGES[languageIndex].file, c.file) == 0) code = QLatin1String(c.code);
    return QLatin1String(PRODUCT_NAME) + ';' + code + ';' + version;
}

QByteArray versionQueryBody(const QString& appCode) {
    QJsonObject o;
    // The body is {"getUrl":1,"command_type":appCode}, wrapped by activeData.
    o.insert(QStringLiteral("getUrl"), 1);
    o.insert(QStringLiteral("command_type"), appCode);
    return activeData(o);
}

QByteArray updateSuccessBody(const QString& uuid, const QString& appCode, const QString& oldVersion,
                             const QString& newVersion) {
    QJsonObject o;
    o.insert(QStringLiteral("UUID"), uuid);
    o.insert(QStringLiteral("command_type"), appCode);
    o.insert(QStringLiteral("currentVersion"), oldVersion);
    o.insert(QStringLiteral("updateVersion"), newVersion);
    o.insert(QStringLiteral("status"), QStringLiteral("ok"));
    return activeData(o);
}

// The country goes into "city". setupCompleted passes it empty, and addUserINFO overwrites it once
// the lookup answers. Every code from 1 to DEVICE_VAULTCASE_TOP−1 that has catalog info adds
// perType[code] as a string. The key removes every character that is not an ASCII letter or digit,
// so "Fan Hub-2" becomes "FanHub2".
QJsonObject usageReportObject(const QString& uuid, const QString& country, const DeviceCounters& counters) {
    // One member per family of the catalog, keyed by its name without blanks and dashes.
    QJsonObject device;
    auto key = [](const char* name) {
        return QString::fromUtf8(name).remove(QRegularExpression("[^A-Za-z0-9]"));
    };
    for (int code = 1; code < DEVICE_VAULTCASE_TOP; ++code)
        if (const DeviceInfo* d = deviceInfo(code))
            device.insert(key(d->displayName), QString::number(counters.perType[code]));
    device.insert(key(COMPOSITE_CASE), QString::number(counters.caseStrips));
    device.insert(QStringLiteral("Keyboard"), QString::number(counters.keyboard));
    device.insert(QStringLiteral("Memory"), QString::number(counters.memory));
    // The two pump-reservoir families, which the set-up never counts.
    device.insert(QStringLiteral("PumpReservoir"), QStringLiteral("0"));
    device.insert(QStringLiteral("PumpReservoirPlus"), QStringLiteral("0"));
    QJsonObject o;
    o.insert(QStringLiteral("UUID"), uuid);
    o.insert(QStringLiteral("Type"), QStringLiteral("1"));
    o.insert(QStringLiteral("city"), country);
    o.insert(QStringLiteral("device"), device);
    return o;
}

// Unlike the version bodies, this has no "ActiveData=" prefix: it is only the base64 of the JSON.
QByteArray usageReportBody(const QJsonObject& report) {
    return QJsonDocument(report).toJson().toBase64();
}

// ---- BoundedNetwork ------------------------------------------------------------------------

BoundedNetwork::BoundedNetwork(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

// The lambda's context is the reply itself, so the connection ends when the reply is deleted.
// total is −1 while unknown, and then only received can trip the limit. abort() finishes the reply
// with an error, and the property lets answer() tell this case apart.
QNetworkReply* BoundedNetwork::watch(QNetworkReply* reply) {
    // An answer larger than the limit is cut off: it cannot be one of ours.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > MAX_ANSWER_BYTES || total > MAX_ANSWER_BYTES) {
            qWarning().noquote() << "network:" << reply->url().toString() << "answers more than"
                                 << MAX_ANSWER_BYTES << "bytes - dropped";
            reply->setProperty("lwTooLarge", true);
            reply->abort();
        }
    });
    return reply;
}

static QNetworkRequest boundedRequest(const QUrl& url) {
    QNetworkRequest r(url);
    // The transfer is aborted after NETWORK_TIMEOUT_MS without progress. The redirect policy
    // refuses a redirect from https to http, which finishedSlot relies on when it reads the final
    // scheme. At most MAX_REDIRECTS redirects are followed.
    r.setTransferTimeout(NETWORK_TIMEOUT_MS);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setMaximumRedirectsAllowed(MAX_REDIRECTS);
    return r;
}

QNetworkReply* BoundedNetwork::get(const QUrl& url) {
    return watch(manager_->get(boundedRequest(url)));
}

QNetworkReply* BoundedNetwork::post(const QUrl& url, const QByteArray& body) {
    QNetworkRequest r = boundedRequest(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return watch(manager_->post(r, body));
}

QByteArray BoundedNetwork::answer(QNetworkReply* reply, const char* what) {
    // Checked before the error code, so an abort caused by the size cap returns empty without a
    // second log line.
    if (reply->property("lwTooLarge").toBool()) return {};
    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << what << "handle errors here" << reply->error() << reply->errorString();
        return {};
    }
    // Returns at most MAX_ANSWER_BYTES (64 KiB).
    return reply->read(MAX_ANSWER_BYTES);
}

// ---- UpdateCheck ---------------------------------------------------------------------------

UpdateCheck::UpdateCheck(const QString& settingsDir, const QString& appDir, const QString& fanIniPath,
                         int languageIndex, QObject* parent)
    : QObject(parent), net_(this), settings_(readOnlineSettings(fanIniPath)), settingsDir_(settingsDir),
      appDir_(appDir), language_(languageIndex), version_(QLatin1String(appVersion)) {
    // Every reply from net_ arrives here, including the reply to the update-success post.
    connect(net_.manager(), &QNetworkAccessManager::finished, this, &UpdateCheck::finishedSlot);
    // Clears a leftover updater file from an earlier run. It does nothing when the file or the
    // folder is missing.
    removeFile(QStringLiteral("VK_update.exe"));
    QDir().mkpath(settingsDir_);
}

bool UpdateCheck::writeFile(const QString& name, const QString& text) const {
    return writeUpdateFile(settingsDir_, name, text.toUtf8());
}

void UpdateCheck::removeFile(const QString& name) const {
    if (QFile::exists(settingsDir_ + "/" + name)) QFile::remove(settingsDir_ + "/" + name);
}

QString UpdateCheck::readUUID() {
    // Cached after the first call, so the files are read or written only once per instance.
    if (uuid_.isEmpty()) uuid_ = lw::readUUID(settingsDir_, appDir_);
    return uuid_;
}

void UpdateCheck::getVersion() {
    if (settings_.server.isEmpty()) {
        qInfo().noquote() << "update check: no update server set (" << UPDATE_SERVER_KEY
                          << "in Fanpositionini.ini) - nothing is sent";
        return;
    }
    // No file, or one that holds no version: the version before is not known, and no
    // update is reported as done.
    const QString kept = readVersionFile(settingsDir_);
    if (kept.isEmpty()) removeFile(QStringLiteral("Version.txt")); // a damaged one goes
    const QString old = kept.isEmpty() ? version_ : kept;
    qDebug() << "getVersion---OldVersion:" << version_;
    qDebug() << "checkOldVersion():" << old;
    const QUrl url = onServer(settings_.server, VERSION_PATH);
    if (!kept.isEmpty() && compareVersion(version_, old)) {
        qDebug() << "Update Success";
        net_.post(url, updateSuccessBody(readUUID(), QLatin1String(appCode), old, version_));
        removeFile(QStringLiteral("VK_update.exe"));
        removeFile(QStringLiteral("Version.txt"));
        return;
    }
    net_.post(url, versionQueryBody(QLatin1String(appCode)));
}

void UpdateCheck::finishedSlot(QNetworkReply* reply) {
    // Scheduled first, so every return below still frees the reply.
    reply->deleteLater();
    qDebug() << "finishedSlot----------Start";
    const QByteArray body = BoundedNetwork::answer(reply, "finishedSlot");
    if (body.isEmpty()) return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (!doc.isObject()) {
        qDebug().noquote() << "finishedSlot: the answer is not a JSON object:" << error.errorString();
        return;
    }
    // A missing Result_Code, Data or version reads as empty. An empty version parses as 0.0.0,
    // which is never higher.
    const QString code = doc.object().value(QLatin1String("Result_Code")).toString();
    const QJsonObject data = doc.object().value(QLatin1String("Data")).toObject();
    const QString version = data.value(QLatin1String("version")).toString();
    // Only an answer that came over https (redirects never lead from https to http) may start
    // a program; one over http could have been written by anybody on the way.
    const bool secure = reply->url().scheme() == QLatin1String("https");
    // Code "002" with a higher server version starts the update without an address. Code "001"
    // either starts it with the validated "url" or, when the version is not higher, shows the
    // note. Any other code only reaches the end log.
    if (code == QLatin1String("002")) {
        if (compareVersion(version, version_)) {
            qDebug() << "compareVersion Start Update";
            startUpdate(QUrl(), secure);
        }
    } else if (code == QLatin1String("001")) {
        if (compareVersion(version, version_)) {
            const QUrl url(data.value(QLatin1String("url")).toString(), QUrl::StrictMode);
            // Only the scheme is checked here; the download address needs no host check to pass.
            if (!url.isValid() ||
                (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
                qWarning().noquote() << "update check: the download address" << url.toString()
                                     << "is not an http or https address - no update";
                return;
            }
            startUpdate(url, secure);
        } else {
            emit showNote(data.value(QLatin1String("note")).toString(), QUrl(), false);
        }
    }
    qDebug() << "finishedSlot----------End";
}

// The order matters. Version.txt is written first, then the scheme is checked, then the address is
// kept, and only then is the updater launched. Every early exit shows the note with the download
// link; an empty address shows the sentence alone.
void UpdateCheck::startUpdate(const QUrl& download, bool secure) {
    qDebug() << "Start update111";
    const QString parameter = updaterParameter(language_, version_);
    // The version that runs now, so that the next start of a newer one reports the update as
    // done; without it no updater starts.
    if (!writeFile(QStringLiteral("Version.txt"), version_)) {
        qWarning().noquote() << "update check: the version file cannot be written - no updater is started";
        emit showNote(QString(), download, true);
        return;
    }
    if (!secure) {
        // An answer over http could have been written by anybody on the way: its address is
        // shown for the user to judge, never kept for the updater, and nothing is started.
        const QString what = settings_.updater.isEmpty() ? QStringLiteral("no updater is set")
                                                          : "the updater " + settings_.updater + " is not started";
        qWarning().noquote() << QStringLiteral("update check: the answer came over http, not https - %1; the note "
                                               "shows the address %2")
                                    .arg(what, download.toString());
        emit showNote(QString(), download, true);
        return;
    }
    // fileUrl.txt is written only when there is an address; the "002" path passes none.
    if (!download.isEmpty() && !writeFile(QStringLiteral("fileUrl.txt"), download.toString())) {
        qWarning().noquote() << "update check: the download address cannot be kept - no updater is started";
        emit showNote(QString(), download, true);
        return;
    }
    if (settings_.updater.isEmpty()) {
        // No updater here: the user downloads the new version in the browser.
        qInfo().noquote() << "update check: a newer version exists; no" << UPDATER_PROGRAM_KEY << "set"
                          << "- the note shows its address" << download.toString();
        emit showNote(QString(), download, true);
        return;
    }
    // Never elevated by us, never waited for: the updater runs on its own.
    qint64 pid = 0;
    // The updater gets one argument, the parameter, and runs in the executable's folder. If the
    // start fails, nothing is emitted, so no note is shown, and Version.txt stays.
    if (QProcess::startDetached(settings_.updater, {parameter}, appDir_, &pid)) {
        qDebug().noquote() << "update check: started" << settings_.updater << parameter << "pid" << pid;
        emit updaterStarted();
    } else {
        qWarning().noquote() << "update check: cannot start the updater" << settings_.updater;
    }
}

// ---- UsageReport ---------------------------------------------------------------------------

UsageReport::UsageReport(const QString& fanIniPath, const QString& settingsDir, const QString& appDir,
                         QObject* parent)
    : QObject(parent), geo_(this), info_(this), fanIniPath_(fanIniPath), settingsDir_(settingsDir),
      appDir_(appDir) {
    // Two separate managers route each answer to its own slot without having to inspect the reply.
    connect(geo_.manager(), &QNetworkAccessManager::finished, this, &UsageReport::POSfinishSlot);
    connect(info_.manager(), &QNetworkAccessManager::finished, this, &UsageReport::INFOfinishSlot);
}

void UsageReport::setupCompleted(const DeviceCounters& counters) {
    // Read on each completed set-up, so switching the report on or off takes effect without a
    // restart.
    const OnlineSettings s = readOnlineSettings(fanIniPath_);
    if (!s.usageReport || s.server.isEmpty()) {
        qDebug() << "usage report: off" << (s.usageReport ? "(no server set)" : "");
        return;
    }
    if (s.geolocation.isEmpty()) {
        qInfo().noquote() << "usage report: no" << GEOLOCATION_KEY << "set - no country, no report";
        return;
    }
    // pending_ holds the latest report until the country arrives. A later call replaces it.
    pending_ = usageReportObject(lw::readUUID(settingsDir_, appDir_), QString(), counters);
    geo_.get(s.geolocation);
}

void UsageReport::POSfinishSlot(QNetworkReply* reply) {
    reply->deleteLater();
    // A failed or non-JSON answer gives an empty object, and so an empty country. No report is
    // sent then, and pending_ stays until the next set-up. The country is capped at 100
    // characters.
    const QJsonObject answer =
        QJsonDocument::fromJson(BoundedNetwork::answer(reply, "POSfinishSlot")).object();
    country_ = answer.value(QLatin1String("country")).toString().left(100);
    qDebug().noquote() << "country:" << country_;
    if (!country_.isEmpty()) {
        qDebug() << "ifnot";
        addUserINFO();
    } else {
        qDebug() << "else";
    }
}

void UsageReport::addUserINFO() {
    qDebug().noquote() << "addUserINFO"
                       << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const OnlineSettings s = readOnlineSettings(fanIniPath_);
    // Settings are checked again because the geolocation answer comes later. An empty pending_
    // means it was already sent.
    if (!s.usageReport || s.server.isEmpty() || pending_.isEmpty()) return; // switched off meanwhile
    pending_.insert(QStringLiteral("city"), country_);
    info_.post(onServer(s.server, USAGE_PATH), usageReportBody(pending_));
    // Cleared so that a second geolocation answer cannot send the same report twice.
    pending_ = QJsonObject();
}

void UsageReport::INFOfinishSlot(QNetworkReply* reply) {
    reply->deleteLater();
    // The outcome is only logged; nothing is retried.
    qDebug() << "UpdateINFOManager" << reply->error();
}

} // namespace lw

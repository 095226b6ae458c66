#pragma once
// The online update check and the usage report, without widgets. Both are switched off
// unless configured in "Fanpositionini.ini":
//   /UpdateServer        base address of the update and usage-report server (http or https)
//   /GeolocationService  address of an IP-geolocation service answering {"country": ...}
//   /UpdaterProgram      the updater to run when a newer version exists; it is started only
//                        for an answer that came over https
//   /UsageReport         1 when the user switched the usage report on (settings view)
// With no server nothing is sent. Every request runs asynchronously with a time-out, a
// limit on redirects and on the answer's size; a failure only logs. GUI thread only.
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace lw {

struct DeviceCounters;

extern const char* const UPDATE_SERVER_KEY;   // "/UpdateServer"
extern const char* const GEOLOCATION_KEY;     // "/GeolocationService"
extern const char* const UPDATER_PROGRAM_KEY; // "/UpdaterProgram"
extern const char* const USAGE_REPORT_KEY;    // "/UsageReport"
extern const char* const VERSION_PATH;        // "/download/getVersionV1"
extern const char* const USAGE_PATH;          // "/push_api/RecordVKSoft"
extern const char* const PRODUCT_NAME;        // "Lumaweave", first field of the updater's parameter
constexpr int NETWORK_TIMEOUT_MS = 5000;
constexpr qint64 MAX_ANSWER_BYTES = 64 * 1024;
constexpr int MAX_REDIRECTS = 3;

struct OnlineSettings {
    QUrl server;      // empty: the update check and the usage report are off
    QUrl geolocation; // empty: no lookup, hence no usage report
    QString updater;  // empty: the note shows the download address instead
    bool usageReport = false;
};
// Reads the keys above; an address that is not http(s) counts as unset, with a log line.
OnlineSettings readOnlineSettings(const QString& fanIniPath);

// "a.b.c": each field a decimal integer (anything else reads 0); the third field is
// brought to three digits (below 10 times 100, below 100 times 10).
struct VersionNumber {
    int major = 0, minor = 0, patch = 0;
};
VersionNumber parseVersion(const QString& text);
// True when b is lower than a.
bool compareVersion(const QString& a, const QString& b);

// The update files ("UUID.txt", "Version.txt", "fileUrl.txt") are written whole or not at
// all: a temporary file, flushed, renamed over the old one. False, with a log line, when it
// could not be done (the old file is then left as it was).
bool writeUpdateFile(const QString& dir, const QString& name, const QByteArray& bytes);
// The version in dir/Version.txt ("a.b.c", decimal fields), or empty when there is no file or
// it holds no such version (a damaged file counts as unknown, not as 0.0.0).
QString readVersionFile(const QString& dir);
// The installation identifier "{...}" from settingsDir/UUID.txt; else copied from
// appDir/UUID.txt; else a new random one written to settingsDir. A file that holds no valid
// identifier (empty, cut short) counts as missing: the identifier is made again.
QString readUUID(const QString& settingsDir, const QString& appDir);
// "Lumaweave;<language code>;<version>" for the updater; the language by its file name.
QString updaterParameter(int languageIndex, const QString& version);

// The request bodies.
QByteArray versionQueryBody(const QString& appCode);
QByteArray updateSuccessBody(const QString& uuid, const QString& appCode, const QString& oldVersion,
                             const QString& newVersion);
// The usage report object, one member per device family of the catalog.
QJsonObject usageReportObject(const QString& uuid, const QString& country, const DeviceCounters& counters);
QByteArray usageReportBody(const QJsonObject& report);

// Sends GET and POST requests with the limits above; answers arrive through the
// manager's finished signal as usual.
class BoundedNetwork : public QObject {
    Q_OBJECT
public:
    explicit BoundedNetwork(QObject* parent = nullptr);
    QNetworkAccessManager* manager() const { return manager_; }
    QNetworkReply* get(const QUrl& url);
    QNetworkReply* post(const QUrl& url, const QByteArray& body);
    // The body of a finished reply, or an empty array with a log line for a failed one.
    static QByteArray answer(QNetworkReply* reply, const char* what);

private:
    QNetworkReply* watch(QNetworkReply* reply);
    QNetworkAccessManager* manager_;
};

// The update side: what the application controller starts.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    // settingsDir holds the update files; appDir is the executable's folder.
    UpdateCheck(const QString& settingsDir, const QString& appDir, const QString& fanIniPath,
                int languageIndex, QObject* parent = nullptr);
    void setupVersion(const QString& version) { version_ = version; }
    void getVersion();
    QString readUUID();
    QString settingsDir() const { return settingsDir_; }

signals:
    // The note dialog: the release note of the version in use (newer false), or, when a
    // newer version has no updater to run, its download address.
    void showNote(const QString& note, const QUrl& download, bool newer);
    // The updater was started: the note dialog closes.
    void updaterStarted();

public slots:
    void finishedSlot(QNetworkReply* reply);

private:
    bool writeFile(const QString& name, const QString& text) const;
    void removeFile(const QString& name) const;
    // secure: the answer came over https; only then may the updater start.
    void startUpdate(const QUrl& download, bool secure);

    BoundedNetwork net_;
    OnlineSettings settings_;
    QString settingsDir_, appDir_;
    int language_ = 0;
    QString version_;
    QString uuid_;
};

// The usage report, sent each time the device set-up is completed when switched on.
class UsageReport : public QObject {
    Q_OBJECT
public:
    UsageReport(const QString& fanIniPath, const QString& settingsDir, const QString& appDir,
                QObject* parent = nullptr);
    // The set-up was completed with these devices: look up the country, then report.
    void setupCompleted(const DeviceCounters& counters);

public slots:
    void POSfinishSlot(QNetworkReply* reply);
    void INFOfinishSlot(QNetworkReply* reply);

private:
    void addUserINFO();

    BoundedNetwork geo_, info_;
    QString fanIniPath_, settingsDir_, appDir_;
    QJsonObject pending_; // the report waiting for the country
    QString country_;
};

} // namespace lw

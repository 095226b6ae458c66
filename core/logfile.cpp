/*
 * Routes every Qt message to the standard error and, once debug mode is on, also appends it as one
 * formatted line to a log file. The path and the mutex are function-local statics.
 * installLogHandler stores the path under the mutex before installing messageHandler, so the first
 * message sent there already has its file. installConsoleHandler gives up once the file handler is
 * in, so it cannot displace it.
 */
#include "core/logfile.h"

#include "core/appglobals.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace lw {

namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
QString& logPathStore() {
    static QString path;
    return path;
}
std::atomic<bool> handlerInstalled{false};

const char* labelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return "Debug:";
    case QtWarningMsg: return "Warning:";
    case QtCriticalMsg: return "Critical:";
    case QtFatalMsg: return "Fatal:";
    case QtInfoMsg: return "Info:";
    }
    return "";
}

void toConsole(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Debug and info lines stop here; with debug mode on they reach only the file.
    if (!reachesConsole(type)) return;
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    toConsole(type, context, message);
    // The console line is written before the mutex is taken; only the file append is serialised,
    // so lines from different threads never interleave in the file.
    std::lock_guard<std::mutex> lock(logMutex());
    const QString line =
        formatLogLine(type, context.file, context.line, message, QDateTime::currentDateTime());
    // The file is reopened for each line and closed at once, so nothing holds it open between
    // messages.
    QFile file(logPathStore());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line.toUtf8());
        file.write("\r\n");
        file.flush();
        file.close();
    }
    // A line that cannot be written is lost; nothing else happens.
}
} // namespace

QString formatLogLine(QtMsgType type, const char* file, int line, const QString& message,
                      const QDateTime& when) {
    // Only the last path component is kept: "core/logfile.cpp" gives "logfile.cpp". A null file
    // gives an empty name.
    const QString fileName = file ? QFileInfo(QString::fromUtf8(file)).fileName() : QString();
    const QString context = QStringLiteral("File:(%1) Line:(%2)").arg(fileName).arg(line);
    return QStringLiteral("\u3010%1\u3011%2 %3 %4")
        .arg(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), QLatin1String(labelOf(type)), message,
             context);
}

void installLogHandler(const QString& path) {
    {
        std::lock_guard<std::mutex> lock(logMutex());
        logPathStore() = path;
    }
    qInstallMessageHandler(messageHandler);
    handlerInstalled = true;
}

void switchDebugModeOn(const QString& logPath) {
    // Repeat calls return here, so the handler is installed and the banner printed once.
    if (handlerInstalled) return;
    // Logged before the file handler exists, so this line goes to the previous handler and not to
    // the file.
    qDebug() << "DebugLogout";
    installLogHandler(logPath);
    const QString rule(98, QLatin1Char('='));
    qDebug().noquote() << rule;
    qDebug().noquote()
        << "==================================== START SOFTWARE ==============================================";
    qDebug().noquote() << QStringLiteral("====================================    %1     ==============================================")
                              .arg(QLatin1String(appVersion));
    qDebug().noquote() << rule;
}

bool debugModeIsOn() { return handlerInstalled; }

bool reachesConsole(QtMsgType type) { return type != QtDebugMsg && type != QtInfoMsg; }

void installConsoleHandler() {
    // Installing toConsole after the file handler would replace it and end file logging.
    if (!handlerInstalled) qInstallMessageHandler(toConsole);
}

} // namespace lw

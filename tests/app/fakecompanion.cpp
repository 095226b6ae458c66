// A stand-in for the companion lighting program, for the tests. It names itself
// "Chromalux", listens on 127.0.0.1:5489 (--tcp) and on its windows' sockets (--windows:
// the top-level "Chromalux" and "Chromalux Settings", owned by it), and reports on stdout:
//   ready
//   tcp-connect <peer port>
//   tcp <peer port> <one message, "&" included>
//   window <title> <code in hex> <wParam> <lParam>
//   sent <1|0>                       (after the command "handoff" on stdin)
// Commands on stdin, one a line: "handoff" sends 0x8787 to the editor's window.
#include "platform/windowmessage.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

static void say(const QByteArray& line) {
    fputs(line.constData(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

int main(int argc, char* argv[]) {
    prctl(PR_SET_NAME, "Chromalux", 0, 0, 0);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();

    QTcpServer tcp;
    if (args.contains("--tcp")) {
        // Another test run may hold the port for a moment: try for a bounded while.
        QElapsedTimer t;
        t.start();
        while (!tcp.listen(QHostAddress::LocalHost, 5489)) {
            if (t.elapsed() > 15000) {
                say("error cannot listen on 5489: " + tcp.errorString().toUtf8());
                return 2;
            }
            QThread::msleep(100);
        }
        QObject::connect(&tcp, &QTcpServer::newConnection, [&tcp] {
            while (QTcpSocket* c = tcp.nextPendingConnection()) {
                const QByteArray port = QByteArray::number(c->peerPort());
                say("tcp-connect " + port);
                auto* pending = new QByteArray;
                QObject::connect(c, &QTcpSocket::readyRead, [c, pending, port] {
                    *pending += c->readAll();
                    int end;
                    while ((end = pending->indexOf('&')) >= 0) {
                        say("tcp " + port + " " + pending->left(end + 1));
                        pending->remove(0, end + 1);
                    }
                });
                QObject::connect(c, &QTcpSocket::disconnected, [c, pending] {
                    delete pending;
                    c->deleteLater();
                });
            }
        });
    }

    QList<QLocalServer*> windows;
    if (args.contains("--windows")) {
        const QString root = lw::runtimeDir();
        QDir().mkpath(root + "/Chromalux");
        for (const QString& path : {root + "/Chromalux.sock", root + "/Chromalux/Chromalux Settings.sock"}) {
            auto* server = new QLocalServer(&app);
            QLocalServer::removeServer(path);
            if (!server->listen(path)) {
                say("error cannot listen on " + path.toUtf8());
                return 2;
            }
            const QByteArray title = QFileInfo(path).completeBaseName().toUtf8();
            QObject::connect(server, &QLocalServer::newConnection, [server, title] {
                while (QLocalSocket* c = server->nextPendingConnection()) {
                    QObject::connect(c, &QLocalSocket::readyRead, [c, title] {
                        while (c->bytesAvailable() >= 12) {
                            QDataStream in(c);
                            qint32 code = 0, w = 0, l = 0;
                            in >> code >> w >> l;
                            say("window " + title + " " + QByteArray::number(code, 16) + " " +
                                QByteArray::number(w) + " " + QByteArray::number(l));
                        }
                    });
                    QObject::connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
                }
            });
            windows << server;
        }
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&app] {
        char line[256];
        const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            app.quit(); // the test ended
            return;
        }
        if (QByteArray(line, int(n)).startsWith("handoff"))
            say(lw::sendWindowMessage(QStringLiteral("VE RED Ivevor"), 0x8787, 1, 1) ? "sent 1" : "sent 0");
    });
    say("ready");
    return app.exec();
}

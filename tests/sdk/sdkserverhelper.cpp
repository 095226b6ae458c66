// A lighting server in a process of its own, for the client's tests: it offers N controllers
// ("Strip 1"…, 12 LEDs each, at "helper k") on 127.0.0.1 and prints each colour update it
// receives. Usage: sdkserverhelper PORT N [grid]; with "grid" the last controller's zone sends
// a matrix map of 3 lines of 5 cells: LEDs 4..0 on the first, 5 and 6 at the ends of the
// second, 11..7 on the third. Prints "port P" once listening, then lines
// "shown TAG n c0 c1 …" (colours as hex). Ends when its standard input closes.
#include "sdk/sdkserver.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using namespace lw::sdk;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const quint16 port = quint16(QString::fromLatin1(argv[1]).toUInt());
    const int n = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 2;
    SdkServer server;
    server.setSink([](int tag, const Colour* rgb, int count) {
        QString line = QStringLiteral("shown %1 %2").arg(tag).arg(count);
        for (int i = 0; i < count; ++i) line += QStringLiteral(" %1").arg(rgb[i], 6, 16, QLatin1Char('0'));
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        return SdkServer::Shown::Yes;
    });
    QString error;
    if (!server.start(QHostAddress::LocalHost, port, &error)) {
        std::printf("error %s\n", qPrintable(error));
        return 1;
    }
    QVector<Controller> list;
    QVector<int> tags;
    for (int k = 0; k < n; ++k) {
        list.append(makeController(TYPE_LEDSTRIP, QStringLiteral("Strip %1").arg(k + 1), QString::fromLatin1(VENDOR),
                                   QStringLiteral("helper"), QStringLiteral("helper %1").arg(k), 12));
        tags.append(k);
    }
    if (argc > 3 && QByteArray(argv[3]) == "grid" && n > 0) {
        Zone& z = list.last().zones.first();
        z.type = ZONE_MATRIX;
        z.matrixHeight = 3;
        z.matrixWidth = 5;
        const uint32_t e = MATRIX_EMPTY;
        z.matrix = {4, 3, 2, 1, 0, 5, e, e, e, 6, 11, 10, 9, 8, 7};
    }
    server.setControllers(list, tags);
    std::printf("port %u\n", unsigned(server.port()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
    });
    return app.exec();
}

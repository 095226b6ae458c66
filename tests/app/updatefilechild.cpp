// A child process for the update files' test: writes one update file as the update check
// does. Usage: lw_updatefilechild <folder> <name> <text>. Exit code 0 when it was written.
#include "app/autoupdatecheck.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: lw_updatefilechild FOLDER NAME TEXT\n");
        return 2;
    }
    return lw::writeUpdateFile(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                               QByteArray(argv[3]))
               ? 0
               : 1;
}

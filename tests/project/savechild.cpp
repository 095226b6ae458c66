// Child process of the project file tests: generates a show and saves it.
// Usage: lw_project_savechild <file> <rows> <blocks per row> <seed>
// Prints "saving" when the save starts and "saved <ms>" when it ends; exit code 0 when
// the save succeeded.
#include "project/dataprocessing.h"
#include "projectfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s file rows blocks seed\n", argv[0]);
        return 2;
    }
    lw::LightProject& project = lw::LightProject::instance();
    lwtest::fillShow(project, QString(argv[2]).toInt(), QString(argv[3]).toInt(), QString(argv[4]).toUInt());
    lw::DataProcessing worker(project);
    bool failed = false;
    QObject::connect(&worker, &lw::DataProcessing::send_save_failed, [&failed](const QString& why) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        failed = true;
    });
    QElapsedTimer timer;
    std::printf("saving\n");
    std::fflush(stdout);
    timer.start();
    worker.slot_SaveScript(QString::fromLocal8Bit(argv[1]));
    std::printf("saved %lld\n", timer.elapsed());
    return failed ? 1 : 0;
}

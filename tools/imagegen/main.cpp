// Draws every registered picture into the folder given as the only argument.
#include "tools/imagegen/pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    // The application object is made first, since QPainter text and fonts need a QGuiApplication.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lwimagegen OUTPUT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    int failures = 0;
    for (const imagegen::Picture& picture : imagegen::registry()) {
        const QString path = out + "/" + picture.path;
        // Picture paths may contain folders such as list1/, so each file's folder is created
        // before the save.
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QImage image = picture.draw();
        // A failed picture is reported and counted without stopping the rest; the exit code is 1
        // if any failed and 2 for wrong usage. The printed total counts every registered picture,
        // failed ones included.
        if (image.isNull() || !image.save(path, "PNG")) {
            std::fprintf(stderr, "lwimagegen: could not write %s\n", qPrintable(path));
            ++failures;
        }
    }
    std::printf("lwimagegen: %d pictures in %s\n", int(imagegen::registry().size()), qPrintable(out));
    return failures ? 1 : 0;
}

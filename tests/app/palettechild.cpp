// A child process for the palette tests: opens the palette on the colour file given as the
// only argument, picks preset 3 and adds it as a custom colour, then dies at once without
// closing anything, as a crash or a power cut would end it.
#include "app/palette.h"

#include <QApplication>
#include <QPushButton>

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lw_palettechild COLOUR_INI\n");
        return 2;
    }
    PaletteWidget palette(nullptr, QString::fromLocal8Bit(argv[1]));
    palette.loadCustomColours();
    palette.preset(3)->click();
    palette.insertButton()->click();
    std::raise(SIGKILL);
    return 0;
}

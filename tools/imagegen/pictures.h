#pragma once
// Pictures of the program, drawn by code at build time into Images/ beside the executable.
// Each source file registers its pictures with LW_PICTURE; the generator draws them all.
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace imagegen {

struct Picture {
    QString path; // relative to Images/, e.g. "logo.png" or "list/1.png"
    std::function<QImage()> draw;
};
std::vector<Picture>& registry();

struct Registrar {
    Registrar(const QString& path, std::function<QImage()> draw) { registry().push_back({path, std::move(draw)}); }
};

// Helpers shared by the drawings.
QImage canvas(int w, int h, QColor fill = Qt::transparent);

} // namespace imagegen

#define LW_PICTURE_CAT2(a, b) a##b
#define LW_PICTURE_CAT(a, b) LW_PICTURE_CAT2(a, b)
#define LW_PICTURE(path, ...) static imagegen::Registrar LW_PICTURE_CAT(lwPicture_, __LINE__)(path, __VA_ARGS__)

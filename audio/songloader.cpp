/*
 * Runs one load on the thread it is called on: decodeSong with the loader's cancel flag and a
 * progress callback that emits progress, then a PeakTable built from the song. It emits loaded
 * with the song, its peaks and noteFor's note, or failed with the decoder's message.
 */
#include "audio/songloader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>

namespace lw {

SongLoader::SongLoader(QObject* parent) : QObject(parent) {
    // Lets queued signals carry these pointer types across threads.
    qRegisterMetaType<lw::SongPtr>("lw::SongPtr");
    qRegisterMetaType<lw::PeakTablePtr>("lw::PeakTablePtr");
}

QString SongLoader::noteFor(const Song& song) {
    const QString name = QFileInfo(song.path).fileName();
    // A cut song's note takes precedence over ending early; seconds are truncated.
    if (song.cut)
        return QCoreApplication::translate("SongLoader", "%1 lasts %2 s; only its first %3 s play under the show.")
            .arg(name)
            .arg(song.sourceMs / 1000)
            .arg(SONG_MAX_MS / 1000);
    if (song.endsEarly)
        return QCoreApplication::translate("SongLoader",
                                           "%1 ends after %2 s although it says it lasts %3 s; it may be damaged.")
            .arg(name)
            .arg(song.lengthMs() / 1000)
            .arg(song.sourceMs / 1000);
    return QString();
}

void SongLoader::load(QString path) {
    // Cleared at each load, so cancel() stops only a load already under way.
    cancel_.store(false);
    QElapsedTimer timer;
    timer.start();
    SongDecodeControl control;
    control.cancel = &cancel_;
    control.progress = [this](int percent) { emit progress(percent); };
    QString error;
    SongPtr song = decodeSong(path, control, &error);
    if (!song) {
        emit failed(error);
        return;
    }
    const qint64 decodeMs = timer.restart();
    auto peaks = std::make_shared<const PeakTable>(*song);
    qDebug() << "SongLoader:" << QFileInfo(path).fileName() << "decoded in" << decodeMs << "ms, peaks in"
             << timer.elapsed() << "ms";
    emit loaded(song, peaks, noteFor(*song));
}

} // namespace lw

// Finds and loads the song decoder's module on the first decode (see songdecoder.h).
#include "audio/songdecoder.h"

#include "platform/pathcheck.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <memory>
#include <mutex>

#ifndef LW_DECODER_FROM_BIN
#define LW_DECODER_FROM_BIN "../lib/lumaweave/audio"
#endif

namespace lw {

const char* const SONG_FILE_PATTERNS = "*.mp3 *.ogg *.flac *.wav *.m4a";

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SongDecoder", text);
}

struct DecoderSlot {
    std::mutex mutex;
    bool tried = false;
    SongDecodeFn decode = nullptr;
    QString problem; // why there is none
    // Never unloaded: QLibrary's destructor leaves the library in place, and the songs the
    // module made may outlive the slot.
    std::unique_ptr<QLibrary> library;
};

DecoderSlot& decoderSlot() {
    static DecoderSlot slot;
    return slot;
}

// Loads the module once per process; the library stays loaded for the process's life (its
// code frees the songs it made).
SongDecodeFn loadDecoder(QString* problem) {
    DecoderSlot& slot = decoderSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.tried) {
        *problem = slot.problem;
        return slot.decode;
    }
    slot.tried = true;
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList folders{QDir(appDir).filePath(QStringLiteral("audio")),
                              QDir(appDir).filePath(QStringLiteral("../bin/audio")),
                              QDir(appDir).filePath(QLatin1String(LW_DECODER_FROM_BIN))};
    QStringList refused;
    for (const QString& folder : folders) {
        const QString path = QDir::cleanPath(QDir(folder).filePath(QLatin1String(SONG_DECODER_FILE)));
        if (!QFileInfo::exists(path)) continue;
        // Loading runs the module's code: only a file nobody but its owner can change.
        QString file;
        const QString wrong = codeFileProblem(path, currentUser(), &file);
        if (!wrong.isEmpty()) {
            refused << QStringLiteral("%1: %2").arg(path, wrong);
            continue;
        }
        auto library = std::make_unique<QLibrary>(file);
        if (!library->load()) {
            refused << QStringLiteral("%1: %2").arg(path, library->errorString());
            continue;
        }
        using Entry = SongDecodeFn (*)();
        const auto entry = reinterpret_cast<Entry>(library->resolve(SONG_DECODER_ENTRY));
        slot.decode = entry ? entry() : nullptr;
        slot.library = std::move(library);
        if (slot.decode) break;
        refused << QStringLiteral("%1: no entry point %2").arg(path, QLatin1String(SONG_DECODER_ENTRY));
    }
    if (!slot.decode) {
        slot.problem = refused.isEmpty()
                           ? QStringLiteral("%1 is not in %2").arg(QLatin1String(SONG_DECODER_FILE), folders.join(QStringLiteral(", ")))
                           : refused.join(QStringLiteral("; "));
        qWarning().noquote() << "The song decoder cannot be loaded:" << slot.problem;
    }
    *problem = slot.problem;
    return slot.decode;
}

} // namespace

SongPtr decodeSong(const QString& path, const SongDecodeControl& control, QString* error) {
    QString problem;
    const SongDecodeFn decode = loadDecoder(&problem);
    if (!decode) {
        if (error) *error = tr("Songs cannot be loaded: the program's song decoder is missing or damaged (%1).").arg(problem);
        return SongPtr();
    }
    return decode(path, control, error);
}

} // namespace lw

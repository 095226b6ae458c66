#pragma once
// Loading a song on a worker thread: decode, then make the peak table. The window moves a
// SongLoader to a thread of its own and calls load() through a queued signal; the results
// come back through queued signals. cancel() may be called from any thread.
#include "audio/peaktable.h"
#include "audio/songdecoder.h"

#include <QMetaType>
#include <QObject>

#include <atomic>

namespace lw {

class SongLoader : public QObject {
    Q_OBJECT
public:
    explicit SongLoader(QObject* parent = nullptr);

    // Any thread: the load that runs stops (it reports failed with "cancelled").
    void cancel() { cancel_.store(true); }

    // The note shown when a song was loaded with something to say (cut at the show's end,
    // shorter than the file says); empty when there is nothing to say.
    static QString noteFor(const Song& song);

public slots:
    void load(QString path);

signals:
    void progress(int percent);
    void loaded(lw::SongPtr song, lw::PeakTablePtr peaks, QString note);
    void failed(QString message);

private:
    std::atomic<bool> cancel_{false};
};

} // namespace lw

Q_DECLARE_METATYPE(lw::SongPtr)
Q_DECLARE_METATYPE(lw::PeakTablePtr)

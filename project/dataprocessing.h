#pragma once
// The project file: one encrypted SQLite database (through our "SQLITECIPHER" driver) with
// a Device table listing the device rows and one RGB_<row> table per row listing its
// blocks, with the colour of every LED.
//
// DataProcessing is a worker object: the main window moves it to a QThread of its own and
// calls its slots through queued signals; every signal it emits is queued back to the GUI
// thread. It reads the shared model only through the model's guards (devices, then row,
// then box, the model's lock order), copying a row out under its locks and writing the
// file outside them, so the GUI and the senders keep running while a save goes on.
//
// An open never writes the model: it reads and checks the whole file on the project thread
// and hands a ProjectLoad to the GUI thread, which clears the show and applies it
// (applyProjectLoad). A file that cannot be read whole, or an open that is cancelled,
// leaves the show as it was. Project files travel, so an open treats the file as hostile:
// only plain tables are read, never views or virtual tables, and triggers are off; every
// value is read as 64 bits and range-checked before any arithmetic; at most the rows the
// model holds are read from each table; a statement is interrupted after
// OPEN_STATEMENT_TIME_LIMIT_MS and the whole open after OPEN_TIME_LIMIT_MS; the SQL
// engine's heap is bounded (SQL_HEAP_LIMIT); no "-wal" or "-shm" file is left beside it.
//
// Saving writes a new file beside the target ("<target>.saving") in one transaction and
// puts it in the target's place only when it is complete: the previous file survives any
// failure, and saving over a project never leaves tables of the old one behind.
#include "core/lightproject.h"

#include <QElapsedTimer>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace lw {

// The key of every project file is a setting: PROJECT_KEY_SETTING in the Fanpositionini.ini
// file, PROJECT_KEY_DEFAULT when the key is absent. The key is never written to the log.
extern const char* const PROJECT_KEY_SETTING; // "/ProjectFileKey"
extern const char* const PROJECT_KEY_DEFAULT;
QString projectFileKey();

// The folder the project file dialogs start in (appPaths().documentsDir), created with
// its parents when missing.
QString defaultProjectFolder();

// Project files end in PROJECT_SUFFIX; withProjectSuffix appends ".db" to a path that does
// not end in it (in any case), as file dialogs do.
extern const char* const PROJECT_SUFFIX; // "db"
QString withProjectSuffix(const QString& path);

// A table name read from a project file is used only when it is "RGB_" and digits.
bool isProjectTableName(const QString& name);

// Bounds of an open. Reading costs about 1.3 us per LED colour in a debug build on a busy
// two-core machine: the largest table a project can hold (3000 blocks of 180 LEDs) reads in
// under a second, the largest project (80 such rows) in about a minute; the loading view's
// "Cancel" ends any open sooner.
constexpr int OPEN_STATEMENT_TIME_LIMIT_MS = 10000;
constexpr int OPEN_TIME_LIMIT_MS = 180000;

// The song under the show, kept in the file's Music table (path text, offset_ms integer),
// one row. The path is written relative to the project's folder when the song lies in it
// or below it, else absolute. offset_ms is the song's own offset against the show (added to
// the machine's audio offset setting). Readers that know only Device and the RGB tables
// never look at it. On open the table is hostile input like the rest: a path longer than
// MUSIC_PATH_MAX, with a NUL, or not naming a regular file, and an offset outside
// MUSIC_OFFSET_MIN_MS ... MUSIC_OFFSET_MAX_MS, leave the song out with a note; the show
// opens all the same.
struct ProjectMusic {
    QString path; // absolute; empty: no song
    int offsetMs = 0;
};
constexpr int MUSIC_PATH_MAX = 4096;
constexpr int MUSIC_OFFSET_MIN_MS = -60000, MUSIC_OFFSET_MAX_MS = 60000;
// The path as the Music table stores it for a project file.
QString musicPathForFile(const QString& songPath, const QString& projectFile);

// What an open read from a file, checked and ready to go into the model. Made on the
// project thread, then only read (on the GUI thread).
struct ProjectLoad {
    struct Row {
        int row = 0;
        int box = 0, port = 0, leds = 0;
        QString table;
        std::vector<int32_t> x1, x2; // blocks 1, 2, 3 ... at the zoom of the open
        std::vector<uint8_t> motion;
        std::vector<uint32_t> colours; // blocks × leds
    };
    QString path;
    quint64 serial = 0; // which open of its DataProcessing made it (1, 2, 3 ...)
    std::vector<Row> rows;
    bool musicTable = false; // the file has a Music table (older files do not)
    ProjectMusic music;      // the song to load; empty path when none or refused
    QString musicNote;       // why a song the file names was left out (for the user)
};
using ProjectLoadPtr = std::shared_ptr<const ProjectLoad>;

// Empty when the load still fits the set-up (every row it names has the device it was read
// for); otherwise the message that says why it cannot be applied.
QString projectLoadMismatch(const LightProject& project, const ProjectLoad& load);

// Puts a load into the model: each row it names gets its blocks, Motion flags and colours;
// other rows stay as they are. Returns the rows filled. When the set-up changed since the
// file was read, nothing changes and *error says so. Any thread (the model's guards).
QList<int> applyProjectLoad(LightProject& project, const ProjectLoad& load, QString* error);

class DataProcessing : public QObject {
    Q_OBJECT
public:
    explicit DataProcessing(LightProject& project = LightProject::instance(), QObject* parent = nullptr);
    ~DataProcessing() override;

public slots:
    // Writes the whole project to path. Emits startloadingview(), progress, then on failure
    // send_save_failed(), and always stoploadingview() last. savedOnce is set only when
    // the file is in place.
    void slot_SaveScript(QString path);
    // Reads path for the device rows of the current configuration, matching file rows to
    // configured rows by LED count in ascending id order. Emits startloadingview(),
    // progress, then send_loaded() with what was read, or send_open_failed(), or nothing
    // more when cancelled, and stoploadingview() last. The model is not written.
    void slot_openScript(QString path);

public:
    // The song the next saves write into the Music table (an empty path: no table). Any thread.
    void setMusic(const ProjectMusic& music);

public:
    // Cancels every open up to the upTo-th (counted from 1 in the order the opens were
    // asked for): one that runs is interrupted, one still queued ends at once. Any thread.
    void cancelOpen(quint64 upTo);
    // Other time limits for the opens to come (tests); project thread, or before it starts.
    void setOpenTimeLimits(int statementMs, int totalMs) {
        statementLimitMs_ = statementMs;
        totalLimitMs_ = totalMs;
    }

signals:
    void startloadingview();
    void stoploadingview();
    // Adds amount (percentage points, whole numbers) to the loading view's progress; the
    // amounts of a complete save add up to 100.
    void send_progress(float amount);
    void send_save_failed(QString message);
    void send_open_failed(QString message);
    void send_loaded(lw::ProjectLoadPtr load);

private:
    QString saveProject(const QString& path);
    QString writeFile(const QString& saving, const QString& file);
    QString readProject(const QString& path, ProjectLoad& load);
    const char* openInterrupt() const; // why the running open must stop, or nullptr
    void closeDatabase();

    LightProject& project_;
    QSqlDatabase db_;         // the connection of the running save or open; closed between calls
    quint64 openSerial_ = 0;  // project thread
    QElapsedTimer openTimer_; // project thread; runs while an open reads
    int statementLimitMs_ = OPEN_STATEMENT_TIME_LIMIT_MS;
    int totalLimitMs_ = OPEN_TIME_LIMIT_MS;
    std::atomic<quint64> cancelledUpTo_{0}; // written by any thread
    mutable std::mutex musicLock_;
    ProjectMusic music_; // under musicLock_
};

} // namespace lw

Q_DECLARE_METATYPE(lw::ProjectLoadPtr)

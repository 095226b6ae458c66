#pragma once
// The project file: one encrypted SQLite database (through our "SQLITECIPHER" driver) with
// a Device table listing the device rows and one RGB_<row> table per row listing its
// blocks, with the colour of every LED.
//
// DataProcessing is a worker object: the main window moves it to a QThread of its own and
// calls its slots through queued signals; every signal it emits is queued back to the GUI
// thread. It reads the shared model only through the model's guards (devices, then row,
// then box, the model's lock order), copying a row out under its locks and writing the
// file outside them, so the GUI and the senders keep running while a save goes on. An open
// reads the whole file first and writes the model only once everything read was sound, so
// a bad file leaves the show as it was.
//
// Saving writes a new file beside the target ("<target>.saving") in one transaction and
// puts it in the target's place only when it is complete: the previous file survives any
// failure, and saving over a project never leaves tables of the old one behind.
#include "timeline/lightproject.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace lw {

// The key of every project file is a setting: PROJECT_KEY_SETTING in the Fanpositionini.ini
// file, PROJECT_KEY_DEFAULT when the key is absent. The key is never written to the log.
extern const char* const PROJECT_KEY_SETTING; // "/ProjectFileKey"
extern const char* const PROJECT_KEY_DEFAULT;
QString projectFileKey();

// The folder the project file dialogs start in (appPaths().documentsDir), created with
// its parents when missing.
QString defaultProjectFolder();

// A table name read from a project file is used only when it is "RGB_" and digits.
bool isProjectTableName(const QString& name);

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
    // Reads path into the device rows of the current configuration, matching file rows to
    // configured rows by LED count in ascending id order; send_data(row) per filled row.
    // A file that cannot be read whole changes nothing and gives send_open_failed().
    void slot_openScript(QString path);
    // Only logs the path when the file exists.
    void slot_musicScript(QString path);

signals:
    void startloadingview();
    void stoploadingview();
    void send_data(int row);
    // Adds amount (percentage points, whole numbers) to the loading view's progress; the
    // amounts of a complete save add up to 100.
    void send_progress(float amount);
    void send_save_failed(QString message);
    void send_open_failed(QString message);

private:
    QString saveProject(const QString& path);
    QString writeFile(const QString& saving, const QString& file);
    QString openProject(const QString& path);
    void closeDatabase();

    LightProject& project_;
    QSqlDatabase db_; // the connection of the running save or open; closed between calls
};

} // namespace lw

#pragma once
// The update checker's window: the note dialog ("Update Note:", the note, "Close"), over
// the check itself (app/autoupdatecheck.h). GUI thread.
#include "app/autoupdatecheck.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTextEdit;

class AutoUpdate : public QWidget {
    Q_OBJECT
public:
    explicit AutoUpdate(QWidget* parent = nullptr);
    void setupVersion(const QString& version) { check_->setupVersion(version); }
    void getVersion() { check_->getVersion(); }
    QString readUUID() { return check_->readUUID(); }
    lw::UpdateCheck* check() const { return check_; }
    QTextEdit* noteText() const { return text_; }
    QLabel* downloadLink() const { return link_; }

public slots:
    void closeNode();

private:
    void showNote(const QString& note, const QUrl& download, bool newer);
    lw::UpdateCheck* check_;
    QLabel* heading_;
    QTextEdit* text_;
    QLabel* link_;
    QPushButton* close_;
};

/*
 * The update note window: a frameless, dark 400×300 panel with a heading, a read-only text area, a
 * download link and a close button. It owns the UpdateCheck that does the network work. The
 * check's showNote signal fills in the panel and shows it. Its updaterStarted signal and the close
 * button both hide the panel again. The window starts hidden, so nothing appears until the check
 * emits.
 */
#include "app/autoupdate.h"

#include "core/appglobals.h"
#include "app/dialogs.h"
#include "app/startup.h"
#include "layout/caption.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

AutoUpdate::AutoUpdate(QWidget* parent) : QWidget(parent) {
    const lw::AppPaths& paths = lw::appPaths();
    // The check is parented to this window, so it is deleted with it. It gets the settings folder,
    // the executable's folder, the ini path and the stored language index.
    check_ = new lw::UpdateCheck(paths.settingsDir, QCoreApplication::applicationDirPath(), paths.fanIniPath,
                                 lw::readLanguageIndex(paths), this);
    setObjectName(QStringLiteral("AutoUpdate"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#AutoUpdate{background-color:rgb(40,40,40);} QLabel{color:white;}"
                                 "QTextEdit{background-color:rgb(60,60,60);color:white;border:none;}"));
    resize(400, 300);
    heading_ = new QLabel(this);
    heading_->setGeometry(15, 10, 370, 25);
    lw::fitCaption(heading_, tr("Update Note:"), lw::shellFont(10, 12), QRect(15, 4, 370, 35));
    text_ = new QTextEdit(this);
    text_->setGeometry(15, 40, 370, 170);
    text_->setReadOnly(true);
    link_ = new QLabel(this);
    link_->setObjectName(QStringLiteral("downloadLink"));
    link_->setGeometry(15, 215, 370, 30);
    link_->setTextFormat(Qt::RichText);
    link_->setOpenExternalLinks(true);
    link_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Stays hidden until showNote receives a non-empty download address.
    link_->hide();
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("closeNote"));
    close_->setGeometry(305, 255, 80, 30);
    lw::fitCaption(close_, tr("Close"), lw::shellFont(8, 10), QRect(225, 255, 160, 30));
    close_->setStyleSheet(QLatin1String(lw::STYLE_DIALOG_BUTTON));
    connect(close_, &QPushButton::clicked, this, &AutoUpdate::closeNode);
    connect(check_, &lw::UpdateCheck::showNote, this, &AutoUpdate::showNote);
    connect(check_, &lw::UpdateCheck::updaterStarted, this, &AutoUpdate::closeNode);
    hide();
}

void AutoUpdate::showNote(const QString& note, const QUrl& download, bool newer) {
    // When newer is true, a fixed sentence replaces the note text, and the note argument is not
    // shown.
    text_->setPlainText(newer ? tr("A newer version of Lumaweave is available.") : note);
    if (download.isEmpty()) {
        link_->hide();
    } else {
        // The address is percent-encoded, then HTML-escaped, so a quote or an ampersand in it
        // cannot end the href attribute early. The tooltip shows the readable form.
        const QString address = download.toString(QUrl::FullyEncoded).toHtmlEscaped();
        link_->setText(QStringLiteral("<a href=\"%1\" style=\"color:rgb(255,120,120)\">%2</a>")
                           .arg(address, tr("Download")));
        link_->setToolTip(download.toString());
        link_->show();
    }
    show();
    raise();
}

void AutoUpdate::closeNode() {
    hide();
}

#pragma once
// The caption rule every label, button and check box of the window follows, in every
// language. No text is drawn below MIN_CAPTION_PIXELS (at scale 1, times dpiScale). A caption
// that does not fit its widget at its designed size
//   1. wraps onto more lines where the widget has the height,
//   2. else lets the widget grow inside the room its place on the window leaves it,
//   3. else is elided with an ellipsis, the whole text shown as its tooltip.
// A translation may mark hyphenation points of long words with soft hyphens (U+00AD).
// The widget's designed geometry is kept, so a later, shorter text gets it back.
// GUI thread only.
#include "core/appglobals.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace lw {

// The font, raised to the smallest legible size when it is below it.
QFont legibleFont(QFont font);

// Sets text in a QLabel, QPushButton or QCheckBox by the rule above, in the legible form of
// font. room, in the parent's coordinates, is where the widget may grow (it holds the
// widget's designed geometry); an empty room lets it take no more than its own.
void fitCaption(QWidget* widget, const QString& text, const QFont& font, const QRect& room = QRect());

// A row of buttons (or labels) that share room: they keep their designed places while every
// caption fits; otherwise each takes the width its caption needs, the row centred in room
// (in the parent's coordinates); what still does not fit is elided by fitCaption.
void fitRow(const QList<QWidget*>& widgets, const QStringList& texts, const QFont& font, const QRect& room,
            int gap);

// Moves a widget's designed place (its layout changed); the next fitCaption starts from it.
void setDesignedGeometry(QWidget* widget, const QRect& geometry);

// The width one line of text takes in the legible form of font.
int captionWidth(const QString& text, const QFont& font);

} // namespace lw

#include "layout/caption.h"

#include "core/appglobals.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextLayout>

namespace lw {

namespace {
constexpr const char* DESIGNED = "lwDesignedGeometry";

// How much of the widget's size its frame, padding or indicator takes from the text.
QSize chrome(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) {
        const QRect r = l->contentsRect();
        return l->size() - r.size() + QSize(2 * l->margin(), 2 * l->margin());
    }
    QStyleOptionButton o;
    o.initFrom(w);
    o.text = QStringLiteral("x");
    QRect r;
    if (qobject_cast<QCheckBox*>(w))
        r = w->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, w);
    else
        r = w->style()->subElementRect(QStyle::SE_PushButtonContents, &o, w);
    return w->size() - r.size();
}

// A translation may mark where a long word can be hyphenated with a soft hyphen (U+00AD):
// it shows as "-" where a line ends at it, and not at all elsewhere.
const QChar SOFT_HYPHEN(0x00AD);
QString plain(QString text) { return text.remove(SOFT_HYPHEN); }

// The text broken into lines no wider than width; empty when a word alone is wider.
QStringList wrapped(const QString& text, const QFont& font, QPaintDevice* device, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString text = paragraph.mid(line.textStart(), line.textLength()).trimmed();
            text = text.endsWith(SOFT_HYPHEN) ? plain(text) + QLatin1Char('-') : plain(text);
            if (line.naturalTextWidth() > width || QFontMetrics(font, device).horizontalAdvance(text) > width) return {};
            lines << text;
        }
        layout.endLayout();
    }
    return lines;
}


// The size the lines take as drawn (with the fallback fonts of scripts the font lacks).
QSize drawnSize(const QStringList& lines, const QFontMetrics& m) {
    return m.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n'))).size();
}

// The lines the text takes in a text area of the size, or empty when it does not fit; need
// gets their size.
QStringList layOut(const QString& text, const QFont& font, QWidget* device, QSize area, QSize* need = nullptr) {
    const QFontMetrics m(font, device);
    QStringList lines = plain(text).split(QLatin1Char('\n'));
    if (drawnSize(lines, m).width() > area.width()) lines = wrapped(text, font, device, area.width());
    if (lines.isEmpty()) return {};
    const QSize size = drawnSize(lines, m);
    if (size.width() > area.width() || size.height() > area.height()) return {};
    if (need) *need = size;
    return lines;
}

void show(QWidget* w, const QStringList& lines, const QString& full, bool elided) {
    const QString shown = lines.join(QLatin1Char('\n'));
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // Broken only where the label would break it itself: it keeps the text as given.
        const bool ownWrap = !elided && lines.size() > 1 && !shown.contains(QLatin1Char('-')) &&
                             lines.join(QLatin1Char(' ')).simplified() == plain(full).simplified();
        l->setWordWrap(ownWrap);
        l->setText(ownWrap ? plain(full) : shown);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(shown);
    }
    w->setToolTip(elided ? plain(full) : QString());
}
} // namespace

QFont legibleFont(QFont font) {
    // A point is 96/72 logical pixels times dpiScale, so the floor in points holds at any scale.
    if (font.pixelSize() > 0) {
        if (font.pixelSize() < qRound(MIN_CAPTION_PIXELS * dpiScale)) font.setPixelSize(qRound(MIN_CAPTION_PIXELS * dpiScale));
    } else if (qRound(font.pointSizeF() * 96.0 / 72.0) < MIN_CAPTION_PIXELS) {
        font.setPointSizeF(MIN_CAPTION_PIXELS * 72.0 / 96.0);
    }
    return font;
}

namespace {
QRect designedGeometry(QWidget* w) {
    if (!w->property(DESIGNED).isValid()) w->setProperty(DESIGNED, w->geometry());
    return w->property(DESIGNED).toRect();
}
} // namespace

void setDesignedGeometry(QWidget* w, const QRect& geometry) {
    w->setProperty(DESIGNED, geometry);
    w->setGeometry(geometry);
}

int captionWidth(const QString& text, const QFont& font) {
    return drawnSize(plain(text).split(QLatin1Char('\n')), QFontMetrics(legibleFont(font))).width();
}

namespace {
// The rule, starting from the place home.
void fitIn(QWidget* w, const QString& text, const QFont& designed, const QRect& home, const QRect& room) {
    const QFont font = legibleFont(designed);
    w->setFont(font);
    w->setGeometry(home);
    const QSize frame = chrome(w);

    // 1 and 2: as designed, on one line or wrapped.
    QStringList lines = layOut(text, font, w, home.size() - frame);
    if (!lines.isEmpty()) return show(w, lines, text, false);

    // 3: grow inside the room, around the designed centre as far as the room allows.
    const QRect space = room.isValid() ? room.united(home) : home;
    const QFontMetrics m(font, w);
    for (int width = home.width(); width <= space.width(); width += 2) {
        QSize need;
        lines = layOut(text, font, w, QSize(width, space.height()) - frame, &need);
        if (lines.isEmpty()) continue;
        const int needH = std::max(home.height(), need.height() + frame.height());
        QRect grown(0, 0, width, needH);
        grown.moveCenter(home.center());
        if (grown.left() < space.left()) grown.moveLeft(space.left());
        if (grown.right() > space.right()) grown.moveRight(space.right());
        if (grown.top() < space.top()) grown.moveTop(space.top());
        if (grown.bottom() > space.bottom()) grown.moveBottom(space.bottom());
        w->setGeometry(grown);
        return show(w, lines, text, false);
    }

    // 4: elided, on as many lines as the height holds; the last one ends in an ellipsis.
    const QSize area = home.size() - frame;
    const int rows = std::max(1, area.height() / std::max(1, drawnSize({text.left(1)}, m).height()));
    QStringList all = wrapped(text, font, w, area.width());
    if (all.isEmpty()) all = QStringList{plain(text).simplified()};
    const int n = std::min(rows, int(all.size()));
    QStringList kept = all.mid(0, n - 1);
    QString last = m.elidedText(all.mid(n - 1).join(QLatin1Char(' ')), Qt::ElideRight, area.width());
    kept << last;
    show(w, kept, text, true);
}
} // namespace

void fitCaption(QWidget* w, const QString& text, const QFont& font, const QRect& room) {
    // From the designed place: a longer text of another language may have grown it.
    fitIn(w, text, font, designedGeometry(w), room);
}

void fitRow(const QList<QWidget*>& widgets, const QStringList& texts, const QFont& font, const QRect& room, int gap) {
    const int count = int(widgets.size());
    QList<int> need;
    int total = gap * (count - 1);
    bool fits = true;
    for (int i = 0; i < count; ++i) {
        const QRect home = designedGeometry(widgets[i]);
        widgets[i]->setGeometry(home);
        widgets[i]->setFont(legibleFont(font));
        const int w = std::max(home.width(), captionWidth(texts[i], font) + chrome(widgets[i]).width() + 4);
        fits = fits && w == home.width();
        need << w;
        total += w;
    }
    const int share = (room.width() - gap * (count - 1)) / std::max(1, count);
    int x = total <= room.width() ? room.left() + (room.width() - total) / 2 : room.left();
    for (int i = 0; i < count; ++i) {
        const QRect home = designedGeometry(widgets[i]);
        const QRect place = fits ? home : QRect(x, home.top(), total <= room.width() ? need[i] : share, home.height());
        x += place.width() + gap;
        fitIn(widgets[i], texts[i], font, place, QRect());
    }
}

} // namespace lw

/*
 * Reads and writes the palette's custom colours in an INI file through QSettings, as three
 * comma-terminated decimal lists (one per channel) plus a swatch count. readList and component
 * turn a stored list into checked 0..255 integers, and formatList with redOf, greenOf and blueOf
 * turns packed colours back into one list per channel. readCustomColours trusts the count only as
 * far as the lists and each entry's three components bear it out, and logs every correction.
 * writeCustomColours refuses too many colours and checks the INI status after sync.
 */
#include "app/paletteini.h"

#include "core/lightproject.h"

#include <QDebug>
#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace lw {

const char* const KEY_CUSTOM_RED = "/colorblock/R";
const char* const KEY_CUSTOM_GREEN = "/colorblock/G";
const char* const KEY_CUSTOM_BLUE = "/colorblock/B";
const char* const KEY_CUSTOM_COUNT = "/colorblock/BlockNum";

namespace {

// A list as written ("12,0,255,") or as an INI reader splits an unquoted one.
QStringList readList(QSettings& ini, const char* key) {
    const QVariant v = ini.value(QLatin1String(key));
    // QSettings may hand back an unquoted comma list already split into a QStringList. Joining it
    // again sends both forms through the same split below.
    QString text = v.type() == QVariant::StringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    // "12,0,255," splits into "12", "0", "255", "". An empty value splits into one empty item,
    // which is also removed, giving no items.
    QStringList items = text.split(QLatin1Char(','));
    if (!items.isEmpty() && items.last().trimmed().isEmpty()) items.removeLast(); // the trailing comma
    return items;
}

bool component(const QString& text, int* out) {
    bool ok = false;
    // Surrounding spaces are accepted. Text that is not a number, a negative value or one above
    // 255 fails, and *out is then left untouched.
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 255) return false;
    *out = v;
    return true;
}

QString formatList(const QVector<uint32_t>& colours, int (*part)(uint32_t)) {
    QString s;
    // Always writes CUSTOM_COLOUR_STORED values. For example, three colours give their three
    // components, then 37 zeros, each followed by a comma.
    for (int k = 0; k < CUSTOM_COLOUR_STORED; ++k)
        s += QString::number(k < colours.size() ? part(colours[k]) : 0) + QLatin1Char(',');
    return s;
}

int redOf(uint32_t c) {
    return rgbRed(c);
}
int greenOf(uint32_t c) {
    return rgbGreen(c);
}
int blueOf(uint32_t c) {
    return rgbBlue(c);
}

} // namespace

QVector<uint32_t> readCustomColours(const QString& path) {
    QSettings ini(path, QSettings::IniFormat);
    QVector<uint32_t> out;
    const QVariant countValue = ini.value(QLatin1String(KEY_CUSTOM_COUNT));
    // With no count key at all, nothing was saved: the result is an empty list, with no warning.
    if (!countValue.isValid()) return out;
    bool known = false;
    int count = countValue.toString().trimmed().toInt(&known);
    if (!known) {
        qWarning().noquote() << "palette:" << KEY_CUSTOM_COUNT << "=" << countValue.toString() << "in" << path
                             << "is no number - restoring the complete entries";
        // With no usable count, every slot is read, and the trailing black padding is trimmed at
        // the end.
        count = CUSTOM_COLOUR_SLOTS;
    } else if (count < 0 || count > CUSTOM_COLOUR_SLOTS) {
        qWarning().noquote() << "palette:" << KEY_CUSTOM_COUNT << "=" << count << "in" << path
                             << "is outside 0.." << CUSTOM_COLOUR_SLOTS;
        // For example, 25 becomes 20 and -3 becomes 0.
        count = std::clamp(count, 0, CUSTOM_COLOUR_SLOTS);
    }
    const QStringList r = readList(ini, KEY_CUSTOM_RED), g = readList(ini, KEY_CUSTOM_GREEN),
                      b = readList(ini, KEY_CUSTOM_BLUE);
    // Only indexes present in all three lists can form a colour.
    const int present = std::min({int(r.size()), int(g.size()), int(b.size())});
    // Skipped when the count was assumed rather than stored.
    if (present < count && known)
        qWarning().noquote() << "palette:" << path << "holds" << present << "of the" << count
                             << "custom colours";
    for (int k = 0; k < std::min(count, present); ++k) {
        int red = 0, green = 0, blue = 0;
        if (!component(r[k], &red) || !component(g[k], &green) || !component(b[k], &blue)) {
            qWarning().noquote() << "palette: custom colour" << k << "(" << r[k] << g[k] << b[k] << ") in"
                                 << path << "is not three integers in 0..255 - left out";
            // A bad entry is dropped, not zeroed, so the colours after it move down one slot.
            continue;
        }
        out.push_back(packRgb(red, green, blue));
    }
    // Only when the count was assumed. A real black swatch at the end is then dropped too, because
    // it cannot be told from padding.
    if (!known)
        while (!out.isEmpty() && out.last() == 0)
            out.removeLast();
    return out;
}

bool writeCustomColours(const QString& path, const QVector<uint32_t>& colours) {
    if (colours.size() > CUSTOM_COLOUR_SLOTS) {
        qWarning() << "palette:" << colours.size() << "custom colours refused, at most"
                   << CUSTOM_COLOUR_SLOTS;
        return false;
    }
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QLatin1String(KEY_CUSTOM_RED), formatList(colours, redOf));
    ini.setValue(QLatin1String(KEY_CUSTOM_GREEN), formatList(colours, greenOf));
    ini.setValue(QLatin1String(KEY_CUSTOM_BLUE), formatList(colours, blueOf));
    // The count is written alongside, since the lists always hold CUSTOM_COLOUR_STORED values and
    // cannot show how many are real.
    ini.setValue(QLatin1String(KEY_CUSTOM_COUNT), colours.size());
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        qWarning().noquote() << "palette: cannot write the custom colours to" << path;
        return false;
    }
    return true;
}

} // namespace lw

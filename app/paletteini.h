#pragma once
// The custom colours of the palette in "Customizationcolor.ini": three lists of 40 values
// ("/colorblock/R", "/G", "/B", each value in decimal followed by ",") and the number of
// swatches ("/colorblock/BlockNum"). The file holds the present swatches in order, from
// slot 0, and zeros after them, so a restart shows exactly the swatches the user kept.
//
// Reading never fails: a damaged or hand-edited file reads as what is valid in it, and
// every value left out gets a log line. Pure functions over a file; any thread, though the
// palette calls them on the GUI thread only.
#include <QString>
#include <QVector>

#include <cstdint>

namespace lw {

constexpr int CUSTOM_COLOUR_SLOTS = 20;    // swatches the palette holds at most
constexpr int CUSTOM_COLOUR_STORED = 40;   // values written per list
extern const char* const KEY_CUSTOM_RED;   // "/colorblock/R"
extern const char* const KEY_CUSTOM_GREEN; // "/colorblock/G"
extern const char* const KEY_CUSTOM_BLUE;  // "/colorblock/B"
extern const char* const KEY_CUSTOM_COUNT; // "/colorblock/BlockNum"

// The custom colours (packRgb values), at most CUSTOM_COLOUR_SLOTS, in slot order. Absent
// keys give none. A count outside 0..20 is cut to that range; a count that is no number
// restores the complete entries up to 20 less trailing black ones (the padding); an entry
// with a component that is no integer in 0..255 is left out; lists shorter than the count
// restore what they hold.
QVector<uint32_t> readCustomColours(const QString& path);

// Writes the colours (at most 20; more are refused) and their count, and makes sure they
// reached the disk. False, with a log line, when the file cannot be written.
bool writeCustomColours(const QString& path, const QVector<uint32_t>& colours);

} // namespace lw

/*
 * Keeps the one static table of devices and answers lookups on it: by code with a linear scan, and
 * by display name with a hash built on first use. It also holds the position lists each controller
 * family offers on its ports, built once as function statics. Boxtypes 3 and 4 share the full
 * 22-name list, boxtype 2 is that list without Orbix Quad, and boxtypes 0 and 1 are written out by
 * hand. Family data, the family code of a row and the initial canvas size of each map class are
 * derived here too.
 */
#include "core/devicecatalog.h"

#include "core/lightproject.h"

#include <QHash>
#include <cmath>

namespace lw {

const char* const COMPOSITE_DX = "Glacio DX RGB";
const char* const COMPOSITE_CASE = "Vaultcase 350P";

namespace {

using M = MapClass;
// code, display name, timeline name, DX timeline name, LEDs, map, ring ratio, turn, columns, per column, picture
const DeviceInfo kDevices[] = {
    {0, "No device", nullptr, nullptr, 0, M::None, 0, 0, 0, 0, nullptr},
    {1, "Orbix Plus", "Orbix Plus", nullptr, 12, M::TaiChi, 0.8, 0, 0, 0, nullptr},
    {2, "Glacio RGB", "Glacio RGB", "Glacio DX WB", 6, M::TaiChi, 0.8, 120, 0, 0, nullptr},
    {3, "Clarion Plus", "Clarion Plus", nullptr, 9, M::TaiChi, 0.8, 0, 0, 0, nullptr},
    {4, "Orbix Duo", "Orbix Duo", "Glacio DX Fan", 18, M::TaiChi_18, 0.8, 0, 0, 0, nullptr},
    {5, "Orbix Trio", "Orbix Trio", nullptr, 30, M::TaiChi_30, 0.85, 0, 0, 0, nullptr},
    {6, "Q3", "Q3", nullptr, 36, M::Square_36, 0, 0, 4, 9, nullptr},
    {7, "Fin360 Plus", "Fin360 Plus", nullptr, 12, M::Fin360, 0, 0, 0, 0, "Images/Fin360 Plus.png"},
    {8, "MR40-K7 Plus", "MR40-K7 Plus", nullptr, 12, M::TaiChi, 0.8, 0, 0, 0, nullptr},
    {9, "B4 Plus", "B4 Plus", nullptr, 12, M::TaiChi, 0.8, 0, 0, 0, nullptr},
    {10, "Gfxblock Plus", "Gfxblock Plus", nullptr, 12, M::Fin360, 0, 0, 0, 0, "Images/Gfxblock Plus.png"},
    {11, "Beamo Plus", "Beamo Plus", nullptr, 12, M::Fin360, 0, 0, 0, 0, "Images/Beamo Plus.png"},
    {12, "B5 Plus", "B5 Plus", nullptr, 12, M::TaiChi, 0.8, 0, 0, 0, nullptr},
    {13, "B6 Plus", "B6 Plus", nullptr, 12, M::TaiChi, 0.8, 0, 0, 0, nullptr},
    {14, "DAZ Aredude", "DAZ Aredude", nullptr, 6, M::TaiChi, 0.8, 0, 0, 0, nullptr},
    {15, "AquaMem", "AquaMem", nullptr, 12, M::AquaMem, 0, 0, 2, 6, nullptr},
    {16, "Zava 20", "Zava 20", nullptr, 36, M::TaiChi_Trio20, 0.85, 0, 0, 0, nullptr},
    {17, "Orbix Quad", "Orbix Quad", nullptr, 54, M::TaiChi_54, 0.85, 0, 0, 0, nullptr},
    {18, "Vaultcase 350P Top", "Vaultcase 350P", nullptr, 24, M::Fin360, 0, 0, 0, 0, "Images/Vaultcase_a.png"},
    {19, "Vaultcase 350P Bottom", "Vaultcase 350P", nullptr, 24, M::Fin360, 0, 0, 0, 0, "Images/Vaultcase_b.png"},
    {20, nullptr, "Tier 20 GT", nullptr, 113, M::Keyboard, 0, 0, 0, 0, nullptr},
    {50, nullptr, "BRAWNMEM", nullptr, 0, M::Brawnmem, 0, 0, 0, 0, nullptr},
    {60, nullptr, "Network", nullptr, 0, M::NetworkStrip, 0, 0, 0, 0, nullptr}, // LEDs: as its server says
};

// The 22-position list of boxtypes 3 and 4; the other families' lists are derived below.
const char* const kFullList[] = {
    "No device", "Orbix Plus", "Glacio RGB", "Clarion Plus", "Fin360 Plus", "MR40-K7 Plus",
    "B4 Plus", "Gfxblock Plus", "Beamo Plus", "AquaMem", "DAZ Aredude", "B5 Plus", "B6 Plus",
    "Orbix Duo", "Orbix Trio", "Q3", "Zava 20", "Orbix Quad", "Glacio DX RGB", "Vaultcase 350P",
    "Vaultcase 350P Top", "Vaultcase 350P Bottom",
};

// Converts as Latin-1; the static lists below call it once each.
QStringList fromNames(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* n : names) list << QString::fromLatin1(n);
    return list;
}

// Indexed by boxtype: familyInfo returns entry i for boxtype i, so the entries must stay in order
// 0..4.
const FamilyInfo kFamilies[] = {
    {0, "12", "send_cmd", "send_Command", "Images/list/"},
    {1, "36", "send_cmd36", "send_Command_36", "Images/list1/"},
    {2, "Temp", "send_cmdtemp", "send_Command_temp", "Images/list2/"},
    {3, "API", "send_cmdAPI", "send_Command_API", "Images/list4/"},
    {4, "180", "send_cmd180", "send_Command_180", "Images/list4/"},
};

} // namespace

// Returns a pointer into the static table, valid for the whole process; the first entry with the
// code wins.
const DeviceInfo* deviceInfo(int code) {
    for (const DeviceInfo& d : kDevices)
        if (d.code == code) return &d;
    return nullptr;
}

const QList<int>& deviceCodes() {
    // Built once on first call, in table order, which is ascending because the table is written
    // that way.
    static const QList<int> codes = [] {
        QList<int> c;
        for (const DeviceInfo& d : kDevices) c << d.code;
        return c;
    }();
    return codes;
}

int deviceNameToCode(const QString& name) {
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        // Entries without a display name are skipped, and so are codes above MAX_PORT_DEVICE.
        // Their names, and composites such as Glacio DX RGB that have no entry, map to
        // DEVICE_NONE.
        for (const DeviceInfo& d : kDevices)
            if (d.displayName && d.code <= MAX_PORT_DEVICE) t.insert(QString::fromLatin1(d.displayName), d.code);
        return t;
    }();
    return table.value(name, DEVICE_NONE);
}

QString deviceTypeName(int code) {
    // Every code passing this test has a table entry. Code 50 has no display name, so its timeline
    // name BRAWNMEM is returned.
    if ((code >= 1 && code <= MAX_PORT_DEVICE) || code == DEVICE_MEMORY) {
        const DeviceInfo* d = deviceInfo(code);
        return QString::fromLatin1(d->displayName ? d->displayName : d->timelineName);
    }
    return QString();
}

QString timelineName(int code, bool dxPairConfigured) {
    const DeviceInfo* d = deviceInfo(code);
    if (!d || !d->timelineName) return QString();
    // Code 2 gives "Glacio DX WB" while a DX pair is configured and "Glacio RGB" otherwise; code 1
    // has no DX name and gives "Orbix Plus" either way.
    if (dxPairConfigured && d->dxTimelineName) return QString::fromLatin1(d->dxTimelineName);
    return QString::fromLatin1(d->timelineName);
}

int ledCount(int code, int memoryLeds) {
    // Memory and network rows take their count from the caller, since the table lists 0 LEDs for
    // them; an unknown code gives 0.
    if (code == DEVICE_MEMORY || code == DEVICE_NETWORK) return memoryLeds;
    const DeviceInfo* d = deviceInfo(code);
    return d ? d->leds : 0;
}

const QStringList& deviceListOfBoxtype(int boxtype) {
    // Ten positions matching the full list, except position 2, which holds Orbix Plus again where
    // the full list has Glacio RGB.
    static const QStringList list0 =
        fromNames({"No device", "Orbix Plus", "Orbix Plus", "Clarion Plus", "Fin360 Plus", "MR40-K7 Plus",
                   "B4 Plus", "Gfxblock Plus", "Beamo Plus", "AquaMem"});
    // Matches the full list up to position 10. It lacks B5 Plus, B6 Plus and Orbix Quad, so from
    // position 11 on its positions differ from those positionOfName gives.
    static const QStringList list1 =
        fromNames({"No device", "Orbix Plus", "Glacio RGB", "Clarion Plus", "Fin360 Plus", "MR40-K7 Plus",
                   "B4 Plus", "Gfxblock Plus", "Beamo Plus", "AquaMem", "DAZ Aredude", "Orbix Duo",
                   "Orbix Trio", "Q3", "Zava 20", "Glacio DX RGB", "Vaultcase 350P", "Vaultcase 350P Top",
                   "Vaultcase 350P Bottom"});
    // Positions 0..16 match the full list; the names after Orbix Quad sit one position lower.
    static const QStringList list2 = [] {
        QStringList l;
        for (const char* n : kFullList)
            if (qstrcmp(n, "Orbix Quad") != 0) l << QString::fromLatin1(n);
        return l;
    }();
    static const QStringList list34 = [] {
        QStringList l;
        for (const char* n : kFullList) l << QString::fromLatin1(n);
        return l;
    }();
    // Returned for unknown boxtypes, so callers always get a list object to read.
    static const QStringList none;
    switch (boxtype) {
    case 0: return list0;
    case 1: return list1;
    case 2: return list2;
    case 3:
    case 4: return list34;
    default: return none;
    }
}

// Any position of an unknown boxtype is out of range too, since that list is empty.
QString deviceAtPosition(int boxtype, int position) {
    const QStringList& list = deviceListOfBoxtype(boxtype);
    return position >= 0 && position < list.size() ? list.at(position) : QString();
}

int positionOfName(const QString& name) {
    // Searches the full 22-position list only, so for boxtypes 0 to 2 the result can differ from
    // the name's place in their own list.
    const QStringList& list = deviceListOfBoxtype(3);
    return list.indexOf(name);
}

const FamilyInfo* familyInfo(int boxtype) {
    return boxtype >= 0 && boxtype <= 4 ? &kFamilies[boxtype] : nullptr;
}

int familyCodeFor(int deviceType, int boxtype) {
    // Memory, keyboard and network rows get their own family codes whatever the box. Every other
    // device, including codes the catalog does not list, takes the boxtype unchanged.
    if (deviceType == DEVICE_MEMORY) return FAMILY_MEMORY;
    if (deviceType == DEVICE_KEYBOARD) return FAMILY_KEYBOARD;
    if (deviceType == DEVICE_NETWORK) return FAMILY_NETWORK;
    return boxtype;
}

QSize initialMapSize(int code, int fanSize, int containerWidth) {
    const DeviceInfo* d = deviceInfo(code);
    if (!d) return QSize();
    // Ring maps are square at the fan edge. The square map takes the fan edge as width with a
    // fixed height. The keyboard keeps 0.453 of the container width as height, e.g. 1000 gives
    // 1000 × 453.
    switch (d->map) {
    case M::TaiChi:
    case M::TaiChi_18:
    case M::TaiChi_30:
    case M::TaiChi_54:
    case M::TaiChi_Trio20: return QSize(fanSize, fanSize);
    case M::Square_36: return QSize(fanSize, 295);
    case M::Fin360: return QSize(200, 50);
    case M::AquaMem: return QSize(50, 180);
    case M::Brawnmem: return QSize(50, 200);
    case M::NetworkStrip: return QSize(200, 50);
    case M::Keyboard: return QSize(containerWidth, int(containerWidth * 0.453));
    case M::None: return QSize();
    }
    // Reached only for a map value outside the listed enum cases.
    return QSize();
}

} // namespace lw

/*
 * Reads the program's arguments into StartOptions without an application object. Qt's own options
 * are declared hidden, so the parser lets them through. The optional value of --virtual-rig is
 * split off by hand before parsing, and help, version and refusals come back as text with exit
 * set. Parse errors and stray arguments are checked first, then help, then version, then the rig
 * list. So --help wins over --version and over a bad rig list, but not over an unknown option.
 */
#include "devices/commandline.h"

#include "core/appglobals.h"
#include "devices/devicesetup.h"
#include "devices/virtualrig.h"

#include <QCommandLineParser>

namespace lw {

namespace {
// Qt's own options, taken by the application object after this parser has let them through.
// Those that take a value, then those that do not.
constexpr const char* QT_VALUE_OPTIONS[] = {"platform",       "platformpluginpath", "platformtheme", "plugin",
                                            "qwindowgeometry", "qwindowicon",       "qwindowtitle",  "session",
                                            "display",        "geometry",           "style",         "stylesheet",
                                            "qmljsdebugger",  "dialogs",            "fontengine"};
constexpr const char* QT_FLAG_OPTIONS[] = {"reverse", "widgetcount"};

// mid(2) drops the leading "--". The plain switch and the "--name=" prefix below are both built
// from this, so they match the constant.
QString rigOptionName() { return QString::fromLatin1(VIRTUAL_RIG_OPTION).mid(2); } // "virtual-rig"

// The options a user sees, in the order of the help.
struct ShownOption {
    const char* shortName; // or nullptr
    const char* longName;
    const char* shownAs;   // the long form as typed
    const char* description;
};
// These entries drive both the parser's options and the help text. virtual-rig is registered as a
// plain switch because its value is taken off before parsing.
constexpr ShownOption SHOWN_OPTIONS[] = {
    {"h", "help", "--help", "Show this help and exit."},
    {"v", "version", "--version", "Show the program's version and exit."},
    {nullptr, "virtual-rig", "--virtual-rig[=LIST]",
     "Play on controller boxes emulated in the program, not on USB."},
};

// Written here rather than by the parser, whose help needs the application object.
QString helpText(const QString& program) {
    QString text = QStringLiteral("Usage: %1 [options]\n"
                                  "Lumaweave paints light shows for addressable-RGB PC hardware and plays them on the "
                                  "devices.\n\nOptions:\n")
                       .arg(program);
    for (const ShownOption& o : SHOWN_OPTIONS) {
        const QString names = o.shortName ? QStringLiteral("-%1, %2").arg(QLatin1String(o.shortName), QLatin1String(o.shownAs))
                                          : QStringLiteral("    %1").arg(QLatin1String(o.shownAs));
        // Field width -24 left-aligns names, padded to 24 characters, so the descriptions line up;
        // a longer names string is not cut.
        text += QStringLiteral("  %1  %2\n").arg(names, -24).arg(QLatin1String(o.description));
    }
    return text + QStringLiteral(
                      "\nLIST is a comma-separated list of family:number (families 1, 3 and 4, numbers 0..15)\n"
                      "and kb for the keyboard, for example --virtual-rig=1:0,4:1,kb. Without a list the rig\n"
                      "holds one box of family 1, one of family 4 and the keyboard.\n"
                      "\nThe manual page Lumaweave(1) lists the files and folders the program uses.\n");
}

StartOptions refuse(const QString& program, const QString& why) {
    StartOptions o;
    o.exit = true;
    o.exitCode = EXIT_USAGE;
    o.error = QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(program, why);
    return o;
}
} // namespace

StartOptions parseCommandLine(const QStringList& args) {
    // Only the part after the last '/' is kept, so "/usr/bin/Lumaweave" gives "Lumaweave". An
    // empty list falls back to the fixed name.
    const QString program = args.isEmpty() ? QStringLiteral("Lumaweave") : args.first().section(QLatin1Char('/'), -1);
    QCommandLineParser parser;
    // Qt's own options come with one dash ("-platform offscreen"). Read as long options, they are
    // not split into single letters, and "-vh" becomes the unknown option "vh", which is refused.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const ShownOption& o : SHOWN_OPTIONS) {
        QStringList names{QLatin1String(o.longName)};
        if (o.shortName) names.prepend(QLatin1String(o.shortName));
        parser.addOption(QCommandLineOption(names, QLatin1String(o.description)));
    }
    for (const char* name : QT_VALUE_OPTIONS) {
        // Declaring a value makes "-style fusion" consume "fusion". Otherwise it would stay a
        // positional argument and be refused below.
        QCommandLineOption o(QLatin1String(name), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char* name : QT_FLAG_OPTIONS) {
        QCommandLineOption o{QString::fromLatin1(name)};
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }

    // "--virtual-rig" takes an optional value, which the parser does not know: the list is
    // taken off here and the option left as a plain switch.
    QStringList plain;
    QString rigList;
    bool rigListGiven = false;
    const QString withValue = QStringLiteral("--%1=").arg(rigOptionName());
    // The program name stays first in plain, as parse() expects and skips. "--virtual-rig=1:0,kb"
    // becomes rigList "1:0,kb" plus a bare "--virtual-rig". When the option is given twice, the
    // last list wins.
    for (const QString& a : args) {
        if (a.startsWith(withValue)) {
            rigList = a.mid(withValue.size());
            rigListGiven = true;
            plain << QStringLiteral("--%1").arg(rigOptionName());
        } else {
            plain << a;
        }
    }

    if (!parser.parse(plain)) return refuse(program, parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return refuse(program, QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));

    StartOptions o;
    if (parser.isSet(QStringLiteral("help"))) {
        o.exit = true;
        o.out = helpText(program);
        return o;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        o.exit = true;
        o.out = QStringLiteral("Lumaweave %1\n").arg(QLatin1String(appVersion));
        return o;
    }
    if (parser.isSet(rigOptionName())) {
        if (rigListGiven) {
            // An explicit '=' with a blank list is refused rather than falling back to the default
            // rig.
            if (rigList.trimmed().isEmpty())
                return refuse(program, QStringLiteral("--%1= needs a list of boxes after '='").arg(rigOptionName()));
            std::vector<VirtualBoxSpec> boxes;
            bool keyboard = false;
            QString why;
            if (!VirtualRig::parseSpec(rigList, &boxes, &keyboard, &why)) return refuse(program, why);
            // A list that parses but yields neither a box nor the keyboard is refused, so an
            // accepted list always asks for something.
            if (boxes.empty() && !keyboard)
                return refuse(program, QStringLiteral("the virtual rig list '%1' names no box").arg(rigList));
            o.virtualRig = rigList;
        } else {
            // This sentinel stands for the rig without a list. When the option is absent,
            // virtualRig stays a null string.
            o.virtualRig = QStringLiteral("default");
        }
    }
    return o;
}

QStringList rawArguments(int argc, char** argv) {
    QStringList args;
    // No QCoreApplication exists yet, so each argument is decoded with the locale's 8-bit
    // encoding.
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    return args;
}

} // namespace lw

/*
 * Chooses and installs the process-wide device transport. requestedSpec looks for a rig
 * description in the arguments and then in the fan ini file. setupDeviceTransport installs the
 * system transport when no description is found, or else a VirtualRig built from the parsed
 * description. activeVirtualRig returns that rig while it is the installed transport.
 */
#include "devices/devicesetup.h"

#include "core/appglobals.h"
#include "devices/deviceregistry.h"
#include "devices/virtualrig.h"

#include <QDebug>
#include <QSettings>

namespace lw {

namespace {
// The rig description asked for, or a null string when none is.
QString requestedSpec(const QStringList& args) {
    const QString option = QLatin1String(VIRTUAL_RIG_OPTION);
    for (const QString& a : args) {
        // The first matching argument wins. A bare option asks for the rig named "default", and
        // the ini setting is then not read.
        if (a == option) return QStringLiteral("default");
        if (a.startsWith(option + QLatin1Char('='))) return a.mid(option.size() + 1);
    }
    QSettings ini(appPaths().fanIniPath, QSettings::IniFormat);
    const QString value = ini.value(QLatin1String(VIRTUAL_RIG_KEY)).toString().trimmed();
    // A missing key reads as an empty string, so no setting means no rig.
    if (value.isEmpty() || value == QLatin1String("0") || value == QLatin1String("false")) return QString();
    return value;
}
} // namespace

// Looks only at the arguments, so a rig asked for through the ini setting is not seen here.
bool virtualRigRequested(const QStringList& args) {
    const QString option = QLatin1String(VIRTUAL_RIG_OPTION);
    for (const QString& a : args)
        if (a == option || a.startsWith(option + QLatin1Char('='))) return true;
    return false;
}

bool setupDeviceTransport(const QStringList& args) {
    const QString spec = requestedSpec(args);
    if (spec.isNull()) {
        DeviceRegistry::instance().setTransport(makeSystemTransport());
        return false;
    }
    std::vector<VirtualBoxSpec> boxes;
    bool keyboard = false;
    QString error;
    if (!VirtualRig::parseSpec(spec, &boxes, &keyboard, &error)) {
        qWarning().noquote() << error << "- using the default rig";
        boxes = VirtualRig::defaultBoxes();
        keyboard = true;
    }
    DeviceRegistry::instance().setTransport(std::make_unique<VirtualRig>(boxes, keyboard));
    qDebug().noquote() << "virtual rig:" << boxes.size() << "boxes" << (keyboard ? "and the keyboard" : "");
    return true;
}

VirtualRig* activeVirtualRig() {
    return dynamic_cast<VirtualRig*>(DeviceRegistry::instance().currentTransport());
}

} // namespace lw

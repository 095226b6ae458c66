// Stands in for the editor's start and quit around the hand-over: takes the boxes from the
// player, looks for boxes on the virtual rig (the editor's first probes), waits for a line on
// standard input, then hands the boxes back as the editor does when it ends.
#include "app/playerhandover.h"
#include "devices/deviceregistry.h"
#include "devices/devicesetup.h"
#include "devices/discovery.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    lw::takeBoxesFromPlayer();
    lw::setupDeviceTransport(app.arguments());
    lw::discoverBoxes(lw::DeviceRegistry::instance(), false);
    QTextStream(stdout) << "probed" << Qt::endl;
    QTextStream(stdin).readLine();
    lw::handBoxesToPlayer();
    return 0;
}

#pragma once
// Memory modules through the lighting service: finding the service plugins, reading the
// devices' XML descriptions, choosing the memory modules among them, and the calls that
// light them.
//
// The service instances are plugins (see devices/memorylightingservice.h): the paths listed
// under "/LightingServices" in Fanpositionini.ini, then every library in the "lighting"
// folder beside the executable, in name order. They are loaded on first use and stay loaded.
//
// Threads and locks:
//  * MemoryLighting (one per process) holds the descriptions the last initialisation read,
//    the list of matching devices and the one service instance they belong to; one mutex
//    guards all of it and every call into a service, so calls to one device never overlap
//    and no device is called once its instance is let go.
//  * A MemoryModuleTable belongs to one user (the configuration page's discovery, the memory
//    sender); its mutex guards staging and applying of its modules. Initialisation fills it
//    under that mutex.
//  * Lock order: a table's mutex, then the service mutex.
//  * The frame path (apply with wait = false) only tries the service lock: while another
//    thread initialises or selects, that frame is skipped, as a busy box skips a frame.
#include "devices/memorylightingservice.h"
#include "core/lightproject.h"
#include "platform/pathcheck.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace lw {

constexpr int MEMORY_DEVICE_TYPE = 458752; // 0x70000: the service's memory modules
constexpr const char* MEMORY_DEVICE_NAME = "ENE_RGB_For_ASUS";
constexpr int MEMORY_INIT_CODE = 11;              // the only code that initialises
constexpr int MEMORY_MODULE_LEDS = 12;            // LEDs a module may have at most
constexpr int MEMORY_MODE_DIRECT = 0;             // set the LEDs to the colour words
constexpr int MEMORY_MODE_RELEASE = 5;            // hand the LEDs back to the service
constexpr int MAX_SERVICE_DEVICES = 64;           // a longer device list is refused as nonsense
constexpr int MAX_DESCRIPTION_BYTES = 256 * 1024; // a longer description is refused
constexpr const char* LIGHTING_SERVICES_KEY = "/LightingServices";
constexpr const char* LIGHTING_FOLDER = "lighting";

// ---- descriptions ---------------------------------------------------------------------------

struct LightingEffect {
    QString name;
    int id = 0;
    bool synchronizable = false;
};
struct LightingDeviceElement {
    QString name;
    int id = 0;
    int ledCount = 0;
    int width = 0, height = 0;
    QStringList ledNames;
    QVector<LightingEffect> effects;
};
struct LightingDescription {
    QString version;
    int type = 0;
    QVector<LightingDeviceElement> devices; // one per <device> element
};

// Reads a device description. Missing elements read empty or 0; an integer element that is
// present must hold a decimal number in the 32-bit signed range. False, with the reason in
// error, for anything that is not such a description (not XML, too long, too deep, a bad
// integer).
bool parseLightingDescription(const char* xml, size_t length, LightingDescription* out, QString* error);

// ---- plugins --------------------------------------------------------------------------------

struct LightingInstance {
    QString label; // the plugin's path, for the log
    const lw_lighting_api* api = nullptr;
};

// The plugin paths in the order they are tried: the setting, then the "lighting" folder
// beside the executable. A relative path in the setting is taken from the executable's
// folder, never from the working folder.
QStringList lightingPluginPaths(const QString& appDir = QString()); // default: the executable's folder
// Loads the plugins at the paths. Before a file is loaded it must pass codeFileProblem
// (platform/pathcheck.h) for user: a regular file, it and its folder owned by user or root and
// not writable by group or others. One that is refused, cannot be loaded, has no entry point
// or returns a table that does not pass the checks is skipped with a log line.
QVector<LightingInstance> loadLightingPlugins(const QStringList& paths, uint user = currentUser());
// Why a table cannot be used, or an empty string.
QString checkLightingApi(const lw_lighting_api* api);

// ---- module tables --------------------------------------------------------------------------

struct MemoryModule {
    int ledCount = 0;
    QString name;
    uint32_t staged[MEMORY_MODULE_LEDS] = {};
    uint32_t second[MEMORY_MODULE_LEDS] = {};
    float brightness[MEMORY_MODULE_LEDS] = {};
};

struct MemoryModuleTable {
    std::mutex mutex; // staging and applying; taken before the service mutex
    MemoryModule modules[MAX_MEMORY_MODULES];
    int moduleCount = 0; // modules found (each is one matching device, in the order found)
    int totalLeds = 0;
};

class MemoryLighting {
public:
    MemoryLighting();
    // Drops the references held (the process-wide one is never destroyed).
    ~MemoryLighting();
    MemoryLighting(const MemoryLighting&) = delete;
    MemoryLighting& operator=(const MemoryLighting&) = delete;

    static MemoryLighting& instance();

    // Where the instances come from on each initialisation. By default: the plugins of
    // lightingPluginPaths(), each told the virtual rig's memory modules when it takes a
    // configuration (nothing when the rig is not in use).
    using InstanceSource = std::function<QVector<LightingInstance>()>;
    void setInstanceSource(InstanceSource source);
    // The configuration text the default source gives plugins that take one: the virtual
    // rig's memory modules ("5,8"), or empty when the rig is not in use.
    void setSimulatedModules(const QString& spec);

    // Runs the initialisation for code into table: code other than MEMORY_INIT_CODE changes
    // nothing and gives false. Otherwise the instances are tried in order until one reports
    // matching modules (memory type, name containing MEMORY_DEVICE_NAME, 0..12 LEDs); module
    // k of the table is the k-th of them. True when modules were found.
    // One service instance is held at a time: the one held before is let go once its
    // successor holds the modules (or when no instance reports any, after which the search
    // runs once more, for a service that lets one instance at a time see its devices).
    bool initialise(int code, MemoryModuleTable& table);

    // One set-LEDs call on matching device index (in the order found). With wait false the
    // call is skipped (false) when the service is busy. False also without such a device.
    bool apply(int index, int mode, const uint32_t* words, int count, bool wait);

    int matchingCount() const;
    // Whether a service instance is held (the one the modules are driven through).
    bool holdsInstance() const;
    // The descriptions the last initialisation read, in order.
    std::vector<LightingDescription> records() const;
    // The module count the configuration page found last.
    int publishedModules() const { return published_.load(std::memory_order_relaxed); }
    void publishModules(int count) { published_.store(count, std::memory_order_relaxed); }

private:
    struct Match {
        const lw_lighting_api* api;
        lw_lighting_device* device;
    };
    struct Held {
        const lw_lighting_api* api = nullptr;
        lw_lighting_service* service = nullptr;
    };
    // Both under mutex_.
    bool searchInstances(const QVector<LightingInstance>& instances, MemoryModuleTable& table);
    void releaseHeld();

    mutable std::mutex mutex_;
    InstanceSource source_;
    QString simulated_;
    std::vector<LightingDescription> records_;
    Match matches_[MAX_MEMORY_MODULES] = {};
    int matchCount_ = 0;
    Held held_; // the instance the matching devices belong to, referenced until replaced
    std::atomic<int> published_{0};
};

} // namespace lw

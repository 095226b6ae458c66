// The simulated lighting service: memory modules that exist only here, described in the
// service's XML, recording every set-LEDs call. See simulatedlighting.h.
#include "lighting/simulatedlighting.h"

#include "devices/memorylightingservice.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#define LW_EXPORT extern "C" __attribute__((visibility("default")))

// instance is the creating service's number and position the index in its device list; memory
// picks the module description over the mainboard one.
struct lw_lighting_device {
    int instance;
    int position;
    int leds;
    bool memory;
};

// Starts with one reference for its creator; addRef and release count it, and the last release
// deletes it along with its devices.
struct lw_lighting_service {
    std::atomic<int> references{1};
    int number = 0;
    std::vector<lw_lighting_device> devices;
};

namespace {

std::mutex g_mutex; // the configuration, the instance counter and the recorded calls
std::string g_config;
int g_instances = 0; // made so far
int g_live = 0;      // made and not yet released for the last time
lw_sim_call g_calls[LW_SIM_MAX_CALLS];
// Counts every set-LEDs call, including those past LW_SIM_MAX_CALLS that are not stored, so
// lw_sim_calls can report the total.
int g_recorded = 0;

constexpr int kMemoryType = 458752;
constexpr int kMainboardType = 65536;

// LED counts of the modules; an entry that is not a number in 1..12 is left out.
std::vector<int> moduleList() {
    const char* env = std::getenv(LW_SIMULATED_MEMORY_ENV);
    std::string spec;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The environment variable wins over configure; the copy is taken under the lock so a
        // concurrent configure cannot change it mid-parse.
        spec = env ? std::string(env) : g_config;
    }
    std::vector<int> leds;
    size_t start = 0;
    // The <= lets the text after the last comma be read: for "5,x,8" the items are 5, x and 8, and
    // x is dropped.
    while (start <= spec.size()) {
        size_t end = spec.find(',', start);
        if (end == std::string::npos) end = spec.size();
        const std::string item = spec.substr(start, end - start);
        char* rest = nullptr;
        const long n = std::strtol(item.c_str(), &rest, 10);
        // The whole item must parse: "5a", an empty item, "0" and "13" are all skipped, so "none"
        // yields no modules.
        if (!item.empty() && rest && *rest == '\0' && n >= 1 && n <= 12) leds.push_back(int(n));
        start = end + 1;
    }
    return leds;
}

std::string describe(const lw_lighting_device& d) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<version>1.0.2</version>\n";
    x += "<type>" + std::to_string(d.memory ? kMemoryType : kMainboardType) + "</type>\n<device>\n";
    x += d.memory ? "<name>ENE_RGB_For_ASUS_DRAM_" + std::to_string(d.position) + "</name>\n"
                  : std::string("<name>Mainboard ENE_RGB_For_ASUS header</name>\n");
    x += "<id>" + std::to_string(d.position) + "</id>\n<layout>\n";
    x += "<led_count>" + std::to_string(d.leds) + "</led_count>\n";
    x += "<size><width>" + std::to_string(d.leds) + "</width><height>1</height></size>\n<led_name>";
    for (int i = 0; i < d.leds; ++i)
        x += "<led>LED" + std::to_string(i + 1) + "</led>";
    x += "</led_name>\n</layout>\n<supported_effect>\n";
    x += "<effect><name>Static</name><id>0</id><synchronizable>1</synchronizable></effect>\n";
    x += "<effect><name>Breathing</name><id>1</id><synchronizable>0</synchronizable></effect>\n";
    x += "</supported_effect>\n</device>\n</root>\n";
    return x;
}

lw_lighting_service* create() {
    // The module list is read once per instance, so configure affects only instances created after
    // it.
    const std::vector<int> modules = moduleList();
    auto* s = new lw_lighting_service;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        s->number = ++g_instances;
        ++g_live;
    }
    if (!modules.empty()) {
        s->devices.reserve(modules.size() + 1); // device pointers stay valid
        // For "5,8" the list becomes the 4-LED mainboard at position 0, then a 5-LED module at 1
        // and an 8-LED module at 2; with no modules it stays empty.
        s->devices.push_back({s->number, 0, 4, false});
        for (int leds : modules)
            s->devices.push_back({s->number, int(s->devices.size()), leds, true});
    }
    return s;
}

void addRef(lw_lighting_service* s) {
    s->references.fetch_add(1);
}

void release(lw_lighting_service* s) {
    // fetch_sub returns the count before the decrement, so only the call that takes it from 1 to 0
    // deletes.
    if (s->references.fetch_sub(1) != 1) return;
    delete s;
    std::lock_guard<std::mutex> lock(g_mutex);
    --g_live;
}

int devices(lw_lighting_service* s, lw_lighting_device** out, uint32_t* count) {
    if (!count) return -1;
    // With a null out it only reports the size, for the usual two-call pattern; otherwise it fills
    // at most *count pointers and writes back how many it filled.
    if (!out) {
        *count = uint32_t(s->devices.size());
        return 0;
    }
    uint32_t n = 0;
    for (; n < *count && n < s->devices.size(); ++n)
        out[n] = &s->devices[n];
    *count = n;
    return 0;
}

int describeDevice(lw_lighting_device* d, char** xml) {
    if (!d || !xml) return -1;
    const std::string text = describe(*d);
    *xml = static_cast<char*>(std::malloc(text.size() + 1));
    if (!*xml) return -1;
    std::memcpy(*xml, text.c_str(), text.size() + 1);
    return 0;
}

void freeText(char* text) {
    std::free(text);
}

int setLeds(lw_lighting_device* d, int mode, const uint32_t* words, int count) {
    if (!d) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_recorded < LW_SIM_MAX_CALLS) {
        lw_sim_call& c = g_calls[g_recorded];
        c = lw_sim_call();
        c.instance = d->instance;
        c.device = d->position;
        c.mode = mode;
        c.count = count;
        // At most LW_SIM_WORDS words are kept, and a null words leaves them zero from the reset
        // above.
        for (int i = 0; i < count && i < LW_SIM_WORDS && words; ++i)
            c.words[i] = words[i];
    }
    ++g_recorded;
    // The record file, opened on the first call; each line reaches the file before the call returns.
    static std::FILE* record = [] {
        const char* path = std::getenv(LW_SIMULATED_RECORD_ENV);
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    if (record) {
        std::fprintf(record, "%d %d %d %d\n", d->instance, d->position, mode, count);
        std::fflush(record);
    }
    return 0;
}

int configure(const char* text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_config = text ? text : "";
    return 0;
}

const lw_lighting_api kApi = {
    LW_LIGHTING_ABI,
    sizeof(lw_lighting_api),
    "simulated lighting service",
    create,
    addRef,
    release,
    devices,
    describeDevice,
    freeText,
    setLeds,
    configure,
};

} // namespace

LW_EXPORT const lw_lighting_api* lw_lighting_entry(void) {
    return &kApi;
}

LW_EXPORT int lw_sim_calls(lw_sim_call* out, int max) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // For 9000 calls this copies up to 8192 and returns 9000, so callers can see how many were
    // dropped.
    const int kept = g_recorded < LW_SIM_MAX_CALLS ? g_recorded : LW_SIM_MAX_CALLS;
    for (int i = 0; i < kept && i < max && out; ++i)
        out[i] = g_calls[i];
    return g_recorded;
}

LW_EXPORT int lw_sim_live(void) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_live;
}

LW_EXPORT void lw_sim_clear(void) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the counter resets; instance numbers, the live count and the record file carry on.
    g_recorded = 0;
}

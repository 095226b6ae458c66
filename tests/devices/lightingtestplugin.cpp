// Lighting service plugins that are wrong on purpose, for the plugin loader's tests: one
// without the entry point, one whose table is of another interface version, one whose
// device list lies about its count. Built from this file with one of LW_TEST_NOENTRY,
// LW_TEST_BADTABLE or LW_TEST_LIAR defined.
#include "devices/memorylightingservice.h"

#define LW_EXPORT extern "C" __attribute__((visibility("default")))

struct lw_lighting_service {
    int unused;
};
struct lw_lighting_device {
    int unused;
};

namespace {
lw_lighting_service g_service;
lw_lighting_device g_device;

lw_lighting_service* create() {
    return &g_service;
}
void reference(lw_lighting_service*) {}
// Says three devices, then lists one.
int devices(lw_lighting_service*, lw_lighting_device** out, uint32_t* count) {
    if (!out) {
        *count = 3;
        return 0;
    }
    out[0] = &g_device;
    *count = 1;
    return 0;
}
int describe(lw_lighting_device*, char** xml) {
    *xml = nullptr;
    return -1;
}
void freeText(char*) {}
int setLeds(lw_lighting_device*, int, const uint32_t*, int) {
    return 0;
}

lw_lighting_api g_api = {LW_LIGHTING_ABI, sizeof(lw_lighting_api),
                         "test",          create,
                         reference,       reference,
                         devices,         describe,
                         freeText,        setLeds,
                         nullptr};
} // namespace

#if defined(LW_TEST_NOENTRY)
LW_EXPORT const lw_lighting_api* lw_lighting_entry_misspelt(void) {
    return &g_api;
}
#elif defined(LW_TEST_BADTABLE)
LW_EXPORT const lw_lighting_api* lw_lighting_entry(void) {
    g_api.abi = 99;
    return &g_api;
}
#else
LW_EXPORT const lw_lighting_api* lw_lighting_entry(void) {
    return &g_api;
}
#endif

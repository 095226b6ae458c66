/* The memory lighting service as a plugin: the calls this program makes on a lighting
 * service that drives RGB memory modules, as a plain C table so that a service can be
 * written in any language and loaded at run time (it is never linked into the program).
 *
 * A plugin is a shared library that exports one function, named by LW_LIGHTING_ENTRY, which
 * returns a pointer to a table that stays valid for as long as the library is loaded. The
 * program checks the table before it uses it: a wrong ABI number, a table smaller than this
 * one or a missing required function makes it skip the plugin with a log line.
 *
 * Objects: a service instance (create, add_ref, release) reports a list of devices; each
 * device describes itself in XML and takes colour words for its LEDs. A colour word is
 * red | green << 8 | blue << 16, one per LED. Device pointers stay valid while their service
 * holds a reference.
 *
 * Threads: the program makes every call to one service under one lock of its own, never two
 * calls at once; a plugin needs no locking of its own for that.
 */
#ifndef LW_MEMORYLIGHTINGSERVICE_H
#define LW_MEMORYLIGHTINGSERVICE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LW_LIGHTING_ENTRY "lw_lighting_entry"
#define LW_LIGHTING_ABI 1u

typedef struct lw_lighting_service lw_lighting_service; /* opaque, the plugin's */
typedef struct lw_lighting_device lw_lighting_device;   /* opaque, the plugin's */

typedef struct lw_lighting_api {
    uint32_t abi;     /* LW_LIGHTING_ABI */
    uint32_t size;    /* sizeof(lw_lighting_api) as the plugin was built */
    const char* name; /* for the log; may be null */

    /* A new service instance holding one reference, or null when there is none. */
    lw_lighting_service* (*create)(void);
    void (*add_ref)(lw_lighting_service* service);
    void (*release)(lw_lighting_service* service);
    /* The device list. With devices null: *count becomes the number of devices. With an
     * array: *count is its size on entry and the number filled on return. 0 on success. */
    int (*devices)(lw_lighting_service* service, lw_lighting_device** devices, uint32_t* count);
    /* The XML description of a device, NUL-terminated, handed to the caller, who frees it
     * with free_text. 0 on success. */
    int (*describe)(lw_lighting_device* device, char** xml);
    void (*free_text)(char* text);
    /* Sets the device's LEDs: mode 0 shows the colour words as they are, mode 5 hands the
     * LEDs back to the service's own lighting; count words. 0 on success. */
    int (*set_leds)(lw_lighting_device* device, int mode, const uint32_t* words, int count);

    /* Optional (may be null): a configuration text for the whole plugin, given before
     * instances are created. The simulated service takes its module list this way. */
    int (*configure)(const char* text);
} lw_lighting_api;

typedef const lw_lighting_api* (*lw_lighting_entry_fn)(void);

#ifdef __cplusplus
}
#endif

#endif

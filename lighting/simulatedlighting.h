/* The simulated lighting service: what it offers besides the service table, for tests and
 * for anyone who wants to see what the program sent.
 *
 * Devices: the module list is a comma-separated list of LED counts, one memory module each
 * ("5,8": a 5-LED and an 8-LED module). It comes from the environment variable
 * LW_SIMULATED_MEMORY when that is set, otherwise from the text the program last passed to
 * configure (the virtual rig's memory modules); an empty list, "0" or "none" means no
 * devices at all. When there are modules, the device list starts with one device that is
 * not a memory module (a mainboard whose name also carries the module name), then the
 * modules in order. Counts other than 5 and 8 are allowed (1..12), for trying odd modules.
 *
 * Every set-LEDs call is recorded (up to LW_SIM_MAX_CALLS, then counted as dropped). When
 * LW_SIMULATED_RECORD names a file, each call is also appended to it as a line
 * "instance device mode count", so that another process can read what a program sent.
 */
#ifndef LW_SIMULATEDLIGHTING_H
#define LW_SIMULATEDLIGHTING_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LW_SIMULATED_MEMORY_ENV "LW_SIMULATED_MEMORY"
#define LW_SIMULATED_RECORD_ENV "LW_SIMULATED_RECORD"
#define LW_SIM_MAX_CALLS 8192
#define LW_SIM_WORDS 12

typedef struct lw_sim_call {
    int instance; /* 1, 2, ...: the service instance, in order of creation */
    int device;   /* position in that instance's device list */
    int mode;
    int count; /* as passed; at most LW_SIM_WORDS words are kept */
    uint32_t words[LW_SIM_WORDS];
} lw_sim_call;

/* Copies up to max recorded calls, oldest first, and returns how many were recorded in all. */
typedef int (*lw_sim_calls_fn)(lw_sim_call* out, int max);
#define LW_SIM_CALLS "lw_sim_calls"
/* The service instances made and not yet released for the last time. */
typedef int (*lw_sim_live_fn)(void);
#define LW_SIM_LIVE "lw_sim_live"
/* Forgets the recorded calls. */
typedef void (*lw_sim_clear_fn)(void);
#define LW_SIM_CLEAR "lw_sim_clear"

#ifdef __cplusplus
}
#endif

#endif

/* Preloaded into a child by the update files' test: the process is killed at the moment it
 * gives a written file the name $LW_KILL_ON_RENAME (the name without its folder), by renaming
 * a temporary file onto it or linking an unnamed one to it: after the new text was written
 * and before it replaces the old file. Any other rename or link goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void maybeDie(const char* target) {
    const char* name = getenv("LW_KILL_ON_RENAME");
    if (!name || !target) return;
    const char* slash = strrchr(target, '/');
    if (strcmp(slash ? slash + 1 : target, name) == 0) raise(SIGKILL);
}

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    maybeDie(to);
    return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static int (*real)(int, const char*, int, const char*);
    if (!real) real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    maybeDie(to);
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    static int (*real)(int, const char*, int, const char*, unsigned int);
    if (!real)
        real = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    maybeDie(to);
    return real(fromDir, from, toDir, to, flags);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    static int (*real)(int, const char*, int, const char*, int);
    if (!real) real = (int (*)(int, const char*, int, const char*, int))dlsym(RTLD_NEXT, "linkat");
    maybeDie(to);
    return real(fromDir, from, toDir, to, flags);
}

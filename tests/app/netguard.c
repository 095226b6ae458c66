/* Preloaded into the editor by the tests: every connection or datagram to an internet
 * address is written to the file $LW_NETGUARD_LOG ("connect <address> <port>",
 * "sendto <address> <port>", "resolve <name>"), and every one that would leave the
 * machine (not a loopback address) fails with ENETUNREACH. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static void note(const char* what, const char* host, int port) {
    const char* path = getenv("LW_NETGUARD_LOG");
    if (!path) return;
    char line[512];
    const int n = snprintf(line, sizeof line, "%s %s %d\n", what, host, port);
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (write(fd, line, (size_t)(n < (int)sizeof line ? n : (int)sizeof line - 1)) < 0) { /* nothing to do */ }
    close(fd);
}

/* 1 for a loopback address, 0 for another internet address, -1 for other families. */
static int inspect(const char* what, const struct sockaddr* a) {
    char host[INET6_ADDRSTRLEN] = "?";
    if (!a) return -1;
    if (a->sa_family == AF_INET) {
        const struct sockaddr_in* in = (const struct sockaddr_in*)a;
        inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        note(what, host, ntohs(in->sin_port));
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (a->sa_family == AF_INET6) {
        const struct sockaddr_in6* in6 = (const struct sockaddr_in6*)a;
        inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        note(what, host, ntohs(in6->sin6_port));
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) return in6->sin6_addr.s6_addr[12] == 127;
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    return -1;
}

int connect(int fd, const struct sockaddr* addr, socklen_t len) {
    static int (*real)(int, const struct sockaddr*, socklen_t);
    if (!real) real = (int (*)(int, const struct sockaddr*, socklen_t))dlsym(RTLD_NEXT, "connect");
    if (inspect("connect", addr) == 0) {
        errno = ENETUNREACH;
        return -1;
    }
    return real(fd, addr, len);
}

ssize_t sendto(int fd, const void* buf, size_t n, int flags, const struct sockaddr* addr, socklen_t len) {
    static ssize_t (*real)(int, const void*, size_t, int, const struct sockaddr*, socklen_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t, int, const struct sockaddr*, socklen_t))dlsym(RTLD_NEXT, "sendto");
    if (inspect("sendto", addr) == 0) {
        errno = ENETUNREACH;
        return -1;
    }
    return real(fd, buf, n, flags, addr, len);
}

ssize_t sendmsg(int fd, const struct msghdr* msg, int flags) {
    static ssize_t (*real)(int, const struct msghdr*, int);
    if (!real) real = (ssize_t(*)(int, const struct msghdr*, int))dlsym(RTLD_NEXT, "sendmsg");
    if (msg && msg->msg_name && inspect("sendto", (const struct sockaddr*)msg->msg_name) == 0) {
        errno = ENETUNREACH;
        return -1;
    }
    return real(fd, msg, flags);
}

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
    static int (*real)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    if (!real) real = (int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**))dlsym(RTLD_NEXT, "getaddrinfo");
    if (node) note("resolve", node, 0);
    return real(node, service, hints, res);
}

/* Preloaded into the editor by the tests: every connection or datagram to an internet
 * address is written to the file $LW_NETGUARD_LOG ("connect <address> <port>",
 * "sendto <address> <port>", "resolve <name>", and for a connection to a loopback address
 * "local <own port> <address> <port>"), and every one that would leave the machine (not a
 * loopback address) fails with ENETUNREACH. */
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

/* "local <port> <address> <port>": the local port of a connection to a loopback address,
 * written before any byte can travel on it, so that a peer can tell whose it is. */
static void noteLocalPort(int fd, const struct sockaddr* to) {
    struct sockaddr_storage me;
    socklen_t n = sizeof me;
    char host[INET6_ADDRSTRLEN] = "?", line[128];
    int port = 0, mine = 0;
    if (getsockname(fd, (struct sockaddr*)&me, &n) != 0) return;
    if (to->sa_family == AF_INET) {
        inet_ntop(AF_INET, &((const struct sockaddr_in*)to)->sin_addr, host, sizeof host);
        port = ntohs(((const struct sockaddr_in*)to)->sin_port);
    } else {
        inet_ntop(AF_INET6, &((const struct sockaddr_in6*)to)->sin6_addr, host, sizeof host);
        port = ntohs(((const struct sockaddr_in6*)to)->sin6_port);
    }
    if (me.ss_family == AF_INET) mine = ntohs(((struct sockaddr_in*)&me)->sin_port);
    if (me.ss_family == AF_INET6) mine = ntohs(((struct sockaddr_in6*)&me)->sin6_port);
    snprintf(line, sizeof line, "%d %s", mine, host);
    note("local", line, port);
}

int connect(int fd, const struct sockaddr* addr, socklen_t len) {
    static int (*real)(int, const struct sockaddr*, socklen_t);
    if (!real) real = (int (*)(int, const struct sockaddr*, socklen_t))dlsym(RTLD_NEXT, "connect");
    const int kind = inspect("connect", addr);
    if (kind == 0) {
        errno = ENETUNREACH;
        return -1;
    }
    const int result = real(fd, addr, len);
    if (kind == 1 && (result == 0 || errno == EINPROGRESS)) {
        const int saved = errno;
        noteLocalPort(fd, addr);
        errno = saved;
    }
    return result;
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

/* A plain C peer for the socket benchmarks, in a process of its own on 127.0.0.1. It prints the
 * port it listens on, accepts clients one after another, greets each and checks its login answer
 * as a runner server does (the greeting, proof words A and B, the confirmation C and D), then:
 *   echo:   sends back every byte it receives;
 *   stream: for every byte it receives, sends a burst of <count> framed 64-byte packets.
 * Usage: net_echo_peer echo | net_echo_peer stream <count>. It ends when stdin closes. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static const uint32_t kProof[4] = {0x56584C31u, 0x9E3779B9u, 0x7F4A7C15u, 0x2545F491u};

static void put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

static uint32_t get32(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static int send_all(int fd, const unsigned char* p, size_t n)
{
    while (n > 0) {
        ssize_t r = send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0) return -1;
        p += r;
        n -= (size_t)r;
    }
    return 0;
}

static int read_exact(int fd, unsigned char* p, size_t n)
{
    while (n > 0) {
        ssize_t r = recv(fd, p, n, 0);
        if (r <= 0) return -1;
        p += r;
        n -= (size_t)r;
    }
    return 0;
}

static void serve(int c, int stream, long count)
{
    int one = 1;
    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    unsigned char buf[65536];
    if (send_all(c, (const unsigned char*)"VX:Vantel-Connect", 18) != 0) return;
    if (read_exact(c, buf, 16) != 0 || get32(buf) != kProof[0] || get32(buf + 4) != kProof[1]) return;
    put32(buf, kProof[2]);
    put32(buf + 4, kProof[3]);
    put32(buf + 8, 12);
    if (send_all(c, buf, 12) != 0) return;
    unsigned char* burst = NULL;
    if (stream) {
        burst = malloc((size_t)count * 76);
        for (long i = 0; i < count; ++i) {
            unsigned char* p = burst + i * 76;
            put32(p, 0xDEADC0DEu);
            put32(p + 4, 12);
            put32(p + 8, 64);
            memset(p + 12, (int)('a' + i % 26), 64);
        }
    }
    for (;;) {
        ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        if (stream) {
            for (ssize_t i = 0; i < n; ++i)
                if (send_all(c, burst, (size_t)count * 76) != 0) goto done;
        } else if (send_all(c, buf, (size_t)n) != 0) {
            break;
        }
    }
done:
    free(burst);
}

int main(int argc, char** argv)
{
    const int stream = argc > 1 && strcmp(argv[1], "stream") == 0;
    const long count = argc > 2 ? atol(argv[2]) : 0;
    int l = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(l, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(l, (struct sockaddr*)&a, len) != 0 || listen(l, 16) != 0) return 1;
    getsockname(l, (struct sockaddr*)&a, &len);
    printf("%d\n", ntohs(a.sin_port));
    fflush(stdout);
    for (;;) {
        struct pollfd p[2] = {{l, POLLIN, 0}, {0, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) break;
        if (p[1].revents) break; /* stdin closed: the benchmark is over */
        if (p[0].revents & POLLIN) {
            int c = accept(l, NULL, NULL);
            if (c < 0) continue;
            serve(c, stream, count);
            close(c);
        }
    }
    close(l);
    return 0;
}

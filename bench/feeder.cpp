// bench/feeder.cpp — plays a device from a process of its own, as a driver or another program does:
// waits for one byte on standard input (the go), then writes FILE to standard output (a pseudo-
// terminal's master) as fast as it is taken, or at KIB_PER_SECOND when given. A small program with no
// Qt, so that starting it and its memory have nothing in common with the receiving process.
// Usage: feeder FILE [KIB_PER_SECOND]
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool writeAll(const char *bytes, size_t count)
{
    size_t sent = 0;
    while (sent < count) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes + sent, count - sent);
        if (n > 0) {
            sent += size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            poll(&p, 1, -1);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: feeder FILE [KIB_PER_SECOND]\n");
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const double kibPerSecond = argc > 2 ? std::atof(argv[2]) : 0.0;
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {
    };
    if (fd < 0 || fstat(fd, &info) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const size_t total = size_t(info.st_size);
    void *mapped = total ? mmap(nullptr, total, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : nullptr;
    if (mapped == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    const char *bytes = static_cast<const char *>(mapped);
    char go = 0;
    if (::read(STDIN_FILENO, &go, 1) != 1)
        return 1;
    if (kibPerSecond <= 0)
        return writeAll(bytes, total) ? 0 : 1;
    const double start = monotonicSeconds();
    for (size_t sent = 0; sent < total;) {
        const timespec millisecond{0, 1000000};
        nanosleep(&millisecond, nullptr);
        const size_t due = std::min(total, size_t((monotonicSeconds() - start) * kibPerSecond * 1024));
        if (due > sent && !writeAll(bytes + sent, due - sent))
            return 1;
        sent = std::max(sent, due);
    }
    return 0;
}

// Runs one program for the command benchmark and reports what it cost, as measured from a small
// parent. A process's peak resident memory carries over exec from whatever ran in it before: started
// straight from the benchmark, every program would report at least the benchmark's own peak. This
// launcher is linked statically and touches little, so the program it starts inherits almost nothing.
//
// Usage: zorv-bench-launch PROGRAM [ARGUMENT...]
// Writes one line to descriptor 3: "<user+system CPU µs> <wall µs> <peak KiB> <wait status>", and
// exits with 0 when the line was written, 1 otherwise. Standard streams pass through to the program.

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

long long microseconds(const timeval& time) {
    return static_cast<long long>(time.tv_sec) * 1000000 + time.tv_usec;
}

long long nowMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 1;
    }
    // Started the way the benchmark itself starts programs (a spawn that shares this small image until
    // the exec), so the launcher adds as little as it can to what the program is charged.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, 3);
    const long long start = nowMicroseconds();
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, argv[1], &actions, nullptr, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return 1;
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            return 1;
        }
    }
    const long long wall = nowMicroseconds() - start;
    char line[128];
    const int length =
        std::snprintf(line, sizeof line, "%lld %lld %ld %d\n",
                      microseconds(usage.ru_utime) + microseconds(usage.ru_stime), wall, usage.ru_maxrss, status);
    return length > 0 && ::write(3, line, static_cast<size_t>(length)) == length ? 0 : 1;
}

// A test program with several threads that only sleep: `zorv-threaded-sleeper [threads]` starts the
// given number of extra threads (3 when none is given) and waits until it is signalled.
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const int extra = argc > 1 ? std::atoi(argv[1]) : 3;
    std::vector<std::thread> threads;
    for (int index = 0; index < extra; ++index) {
        threads.emplace_back([] {
            for (;;) {
                ::pause();
            }
        });
    }
    for (;;) {
        ::pause();
    }
}

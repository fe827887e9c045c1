// A test program that keeps exchanging two names in one folder, as someone racing a command that looks
// at one of them would: `zorv-path-swapper <first> <second>` swaps what the two names lead to (a file
// and a link, say) over and over, atomically each time, until it is signalled.
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    for (;;) {
        if (::syscall(SYS_renameat2, AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) != 0) {
            std::perror("renameat2");
            return 1;
        }
    }
}

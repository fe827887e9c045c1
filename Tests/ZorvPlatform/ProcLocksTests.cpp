/*
 * Checks how the kernel's lock table and a descriptor's fdinfo text become the letters lsof shows.
 * parseLocks turns the table into entries, and lockLetter searches these for a process and a file,
 * named by device and inode; accessLetter works on the fdinfo text alone.
 */
#include "ZorvPlatform/linux/ProcLocks.hpp"

#include <gtest/gtest.h>

using namespace zorv::platform::procfs;

TEST(ProcLocks, ParsesGrantedLocksAndGivesLsofsLetters) {
    const std::string table = "1: POSIX  ADVISORY  WRITE 101 fe:00:4711 0 EOF\n"
                              "1: -> POSIX  ADVISORY  WRITE 102 fe:00:4711 0 EOF\n" // a waiter
                              "2: FLOCK  ADVISORY  READ 103 08:1f:99 0 EOF\n"
                              "3: POSIX  ADVISORY  WRITE 104 fe:00:4711 100 199\n"
                              "4: OFDLCK ADVISORY  READ -1 fe:00:12 0 EOF\n" // no process: never matches
                              "5: POSIX  ADVISORY  READ 105 fe:00:4711 10 EOF\n"
                              "garbage line\n";
    const auto locks = parseLocks(table);
    // Seven lines give five entries: the waiter marked "->" and the garbage line are dropped,
    // while the lock with process id -1 is kept.
    ASSERT_EQ(locks.size(), 5u);
    // The device numbers are hexadecimal and the inode is decimal: "08:1f:99" is 0x08, 0x1f and
    // 99.
    EXPECT_EQ(locks[1], (FileLock{103, 0x08, 0x1f, 99, false, true}));
    struct Case {
        std::int32_t pid;
        std::uint32_t major, minor;
        std::uint64_t inode;
        char letter;
    };
    // A lock from 0 to EOF gives a capital letter and a partial one a small letter: 104 holds
    // bytes 100 to 199 and gets "w", 105 starts at 10 and gets "r". No match gives '\0', as for
    // 102, which only waits, or when the minor number or inode is off by one.
    const std::vector<Case> cases = {
        {101, 0xfe, 0, 4711, 'W'}, {102, 0xfe, 0, 4711, '\0'}, {103, 8, 0x1f, 99, 'R'},    {104, 0xfe, 0, 4711, 'w'},
        {105, 0xfe, 0, 4711, 'r'}, {101, 0xfe, 1, 4711, '\0'}, {101, 0xfe, 0, 4712, '\0'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lockLetter(locks, c.pid, c.major, c.minor, c.inode), c.letter) << c.pid;
    }
}

TEST(ProcLocks, AccessLetterFromTheFlags) {
    // The flags are octal and their lowest two bits hold the access mode: 0100000 ends in 0 for
    // reading, 02100001 in 1 for writing, 0102002 in 2 for both. A missing or unreadable value
    // gives '\0'.
    const std::vector<std::pair<std::string, char>> cases = {
        {"pos:\t0\nflags:\t0100000\nmnt_id:\t29\n", 'r'},
        {"pos:\t0\nflags:\t02100001\n", 'w'},
        {"flags:\t0102002\n", 'u'},
        {"pos:\t0\n", '\0'},
        {"flags:\tnope\n", '\0'},
    };
    for (const auto& [fdinfo, letter] : cases) {
        EXPECT_EQ(accessLetter(fdinfo), letter) << fdinfo;
    }
}

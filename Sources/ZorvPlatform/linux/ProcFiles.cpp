#include "ZorvPlatform/linux/ProcFiles.hpp"

#include "ZorvPlatform/InputText.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <unistd.h>

namespace zorv::platform::procfs {
namespace {

using inputtext::forEachLine;

// "Key:\t value [kB]" lines; returns the first number after the key.
std::optional<std::string_view> firstValue(std::string_view line) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(colon + 1);
    size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    rest.remove_prefix(start);
    return rest.substr(0, rest.find_first_of(" \t"));
}

// A size line's figure in bytes; a negative one counts as 0.
std::optional<int64_t> bytesOfKibibytes(std::optional<int64_t> kib) {
    if (!kib) {
        return std::nullopt;
    }
    return *kib < 0 ? 0 : inputtext::kibibytesToBytes(*kib);
}

} // namespace

std::optional<StatFields> parseStat(std::string_view text) {
    // The task name sits in parentheses and may itself hold ")", so the last ")" ends it.
    const void* found = text.empty() ? nullptr : ::memrchr(text.data(), ')', text.size());
    const size_t close =
        found == nullptr ? std::string_view::npos : static_cast<size_t>(static_cast<const char*>(found) - text.data());
    const size_t open = text.find('(');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    StatFields fields;
    std::string_view pidText = text.substr(0, open);
    while (!pidText.empty() && pidText.back() == ' ') {
        pidText.remove_suffix(1);
    }
    auto pid = number<int32_t>(pidText);
    if (!pid) {
        return std::nullopt;
    }
    fields.pid = *pid;
    fields.comm = std::string(text.substr(open + 1, close - open - 1));

    // Fields 3 to 24 follow the name, one space apart.
    std::string_view rest = text.substr(close + 1);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == ' ')) {
        rest.remove_suffix(1);
    }
    std::array<std::string_view, 25> field{};
    const char* at = rest.data();
    const char* const end = rest.data() + rest.size();
    for (size_t index = 3; index <= 24; ++index) {
        while (at != end && *at == ' ') {
            ++at;
        }
        const char* start = at;
        while (at != end && *at != ' ') {
            ++at;
        }
        field[index] = std::string_view(start, static_cast<size_t>(at - start));
        if (field[index].empty()) {
            return std::nullopt;
        }
    }
    if (field[3].size() != 1) {
        return std::nullopt;
    }
    fields.state = field[3][0];
    auto ppid = number<int32_t>(field[4]);
    auto pgrp = number<int32_t>(field[5]);
    auto session = number<int32_t>(field[6]);
    auto tpgid = number<int32_t>(field[8]);
    auto flags = number<uint32_t>(field[9]);
    auto utime = number<uint64_t>(field[14]);
    auto stime = number<uint64_t>(field[15]);
    auto threads = number<int64_t>(field[20]);
    auto start = number<uint64_t>(field[22]);
    auto rss = number<int64_t>(field[24]);
    if (!ppid || !pgrp || !session || !tpgid || !flags || !utime || !stime || !threads || !start || !rss) {
        return std::nullopt;
    }
    fields.ppid = *ppid;
    fields.pgrp = *pgrp;
    fields.session = *session;
    fields.tpgid = *tpgid;
    fields.flags = *flags;
    fields.utime = *utime;
    fields.stime = *stime;
    fields.numThreads = *threads;
    fields.startTime = *start;
    fields.rssPages = *rss;
    return fields;
}

double boundedCPUShare(double percent, int64_t threads, double cores) {
    const double usable = std::min(static_cast<double>(std::max<int64_t>(threads, 1)), std::max(cores, 1.0));
    return std::min(percent, usable * 100.0);
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The text after `at` with the blanks before it skipped, up to the next blank.
std::string_view wordAfter(std::string_view line, size_t at) {
    while (at < line.size() && isBlank(line[at])) {
        ++at;
    }
    size_t end = at;
    while (end < line.size() && !isBlank(line[end])) {
        ++end;
    }
    return line.substr(at, end - at);
}

// The six status keys that are read, each a bit of the mask `readStatusLine` returns.
enum StatusKey : unsigned {
    uidKey = 1,
    rssAnonKey = 2,
    rssShmemKey = 4,
    vmSwapKey = 8,
    voluntaryKey = 16,
    involuntaryKey = 32,
};

// Reads `line` into `fields` when it is one of the six keys and not among those `seen` already;
// returns that key's bit, else 0.
unsigned readStatusLine(std::string_view line, StatusFields& fields, unsigned seen) {
    // Most of the sixty-odd lines are passed over by their first letter, the rest by a comparison with
    // the one key (two for "R") that begins with it.
    if (line.empty()) {
        return 0;
    }
    std::string_view key;
    unsigned bit = 0;
    std::optional<int64_t>* kibibytes = nullptr;
    std::optional<uint64_t>* switches = nullptr;
    switch (line[0]) {
    case 'U':
        key = "Uid", bit = uidKey;
        break;
    case 'R':
        if (line.starts_with("RssA")) {
            key = "RssAnon", bit = rssAnonKey, kibibytes = &fields.rssAnonKiB;
        } else {
            key = "RssShmem", bit = rssShmemKey, kibibytes = &fields.rssShmemKiB;
        }
        break;
    case 'V':
        key = "VmSwap", bit = vmSwapKey, kibibytes = &fields.vmSwapKiB;
        break;
    case 'v':
        key = "voluntary_ctxt_switches", bit = voluntaryKey, switches = &fields.voluntarySwitches;
        break;
    case 'n':
        key = "nonvoluntary_ctxt_switches", bit = involuntaryKey, switches = &fields.involuntarySwitches;
        break;
    default:
        return 0;
    }
    const size_t colon = key.size();
    if (line.size() <= colon || line[colon] != ':' || !line.starts_with(key) || (seen & bit) != 0) {
        return 0;
    }
    if (bit == uidKey) {
        // Real, effective, saved and file-system user: the effective one is second.
        const auto real = wordAfter(line, colon + 1);
        if (!real.empty()) {
            const auto effective = wordAfter(line, static_cast<size_t>(real.data() + real.size() - line.data()));
            if (!effective.empty()) {
                fields.effectiveUid = number<uint32_t>(effective);
            }
        }
        return bit;
    }
    const auto value = wordAfter(line, colon + 1);
    if (!value.empty()) {
        if (kibibytes != nullptr) {
            *kibibytes = number<int64_t>(value);
        } else {
            *switches = number<uint64_t>(value);
        }
    }
    return bit;
}

// The line of `text` from `start` to `end`, without the carriage return of a "\r\n" ending.
std::string_view lineBetween(std::string_view text, size_t start, size_t end) {
    std::string_view line = text.substr(start, end - start);
    if (end < text.size() && !line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

} // namespace

StatusFields parseStatus(std::string_view text) {
    // About sixty "Key:\tvalue" lines, of which six matter, and a pass reads thousands of these files.
    // The kernel writes the two context-switch lines last, so the last two lines are read first; the
    // lines are then read once from the top, up to the one that holds the last key not yet seen.
    constexpr unsigned everyKey = uidKey | rssAnonKey | rssShmemKey | vmSwapKey | voluntaryKey | involuntaryKey;
    StatusFields fields;
    unsigned seen = 0;
    size_t tail = text.size();
    for (int count = 0; count < 2 && tail > 0; ++count) {
        const size_t lineEnd = text[tail - 1] == '\n' ? tail - 1 : tail;
        const size_t previous = lineEnd == 0 ? std::string_view::npos : text.rfind('\n', lineEnd - 1);
        const size_t lineStart = previous == std::string_view::npos ? 0 : previous + 1;
        seen |= readStatusLine(lineBetween(text, lineStart, lineEnd), fields, seen);
        tail = lineStart;
    }
    for (size_t start = 0; seen != everyKey && start < text.size();) {
        const void* feed = ::memchr(text.data() + start, '\n', text.size() - start);
        const size_t end =
            feed == nullptr ? text.size() : static_cast<size_t>(static_cast<const char*>(feed) - text.data());
        seen |= readStatusLine(lineBetween(text, start, end), fields, seen);
        start = end + 1;
    }
    return fields;
}

std::optional<IoFields> parseIo(std::string_view text) {
    std::optional<uint64_t> readBytes;
    std::optional<uint64_t> writeBytes;
    uint64_t charsRead = 0;
    uint64_t charsWritten = 0;
    forEachLine(text, [&](std::string_view line) {
        if (line.starts_with("rchar:")) {
            if (auto value = firstValue(line)) {
                charsRead = number<uint64_t>(*value).value_or(0);
            }
        } else if (line.starts_with("wchar:")) {
            if (auto value = firstValue(line)) {
                charsWritten = number<uint64_t>(*value).value_or(0);
            }
        } else if (line.starts_with("read_bytes:")) {
            if (auto value = firstValue(line)) {
                readBytes = number<uint64_t>(*value);
            }
        } else if (line.starts_with("write_bytes:")) {
            if (auto value = firstValue(line)) {
                writeBytes = number<uint64_t>(*value);
            }
        }
    });
    if (!readBytes || !writeBytes) {
        return std::nullopt;
    }
    return IoFields{*readBytes, *writeBytes, charsRead, charsWritten};
}

MemInfoFields parseMemInfo(std::string_view text) {
    MemInfoFields fields;
    forEachLine(text, [&](std::string_view line) {
        if (line.starts_with("MemTotal:")) {
            if (auto value = firstValue(line)) {
                fields.totalBytes = bytesOfKibibytes(number<int64_t>(*value));
            }
        } else if (line.starts_with("MemAvailable:")) {
            if (auto value = firstValue(line)) {
                fields.availableBytes = bytesOfKibibytes(number<int64_t>(*value));
            }
        } else if (line.starts_with("Zswap:")) {
            if (auto value = firstValue(line)) {
                fields.zswapBytes = bytesOfKibibytes(number<int64_t>(*value));
            }
        }
    });
    return fields;
}

host::MemoryFigures memoryFigures(const MemInfoFields& fields) {
    host::MemoryFigures figures;
    if (fields.totalBytes) {
        figures.totalBytes = *fields.totalBytes;
    } else {
        long pages = ::sysconf(_SC_PHYS_PAGES);
        long size = ::sysconf(_SC_PAGESIZE);
        figures.totalBytes = pages > 0 && size > 0 ? static_cast<int64_t>(pages) * size : 0;
    }
    if (fields.totalBytes && fields.availableBytes) {
        figures.usedBytes = std::clamp<int64_t>(*fields.totalBytes - *fields.availableBytes, 0, figures.totalBytes);
    }
    figures.zswapBytes = fields.zswapBytes;
    return figures;
}

std::string formatElapsed(uint64_t seconds) {
    const uint64_t ss = seconds % 60;
    const uint64_t minutes = seconds / 60;
    const uint64_t mm = minutes % 60;
    const uint64_t hours = minutes / 60;
    const uint64_t hh = hours % 24;
    const uint64_t dd = hours / 24;
    // Written by hand: every row of every pass has one, and a formatting call costs more than the rest.
    char text[40];
    char* end = text;
    auto twoDigits = [&](uint64_t value, char after) {
        *end++ = static_cast<char>('0' + value / 10);
        *end++ = static_cast<char>('0' + value % 10);
        if (after != '\0') {
            *end++ = after;
        }
    };
    if (dd > 0) {
        end = std::to_chars(end, text + 24, dd).ptr;
        *end++ = '-';
    }
    if (dd > 0 || hh > 0) {
        twoDigits(hh, ':');
    }
    twoDigits(mm, ':');
    twoDigits(ss, '\0');
    return std::string(text, end);
}

std::string bsdState(char linuxState, int32_t pid, int32_t pgrp, int32_t session, int32_t tpgid) {
    std::string letters(1, linuxState);
    switch (linuxState) {
    case 'D':
        letters = "U";
        break;
    case 't':
        letters = "T";
        break;
    default:
        break;
    }
    if (session == pid && pid > 0) {
        letters += 's';
    }
    if (tpgid > 0 && tpgid == pgrp) {
        letters += '+';
    }
    return letters;
}

} // namespace zorv::platform::procfs

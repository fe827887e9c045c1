/*
 * Parses the texts the startup scan works from: unit files, two kinds of systemctl output and
 * crontabs. Each function goes through its text line by line, keeps its state in local variables
 * and returns plain values. Lines that do not fit are skipped and no error is reported, so a
 * damaged text gives fewer results. Callers therefore cannot tell an empty text from one in which
 * nothing was recognised.
 */
#include "ZorvPlatform/linux/SessionStartupFiles.hpp"

#include "ZorvPlatform/DesktopEntry.hpp"
#include "ZorvPlatform/InputText.hpp"

#include <charconv>

namespace zorv::platform::sessionstartup {

UnitFile parseUnitFile(std::string_view text) {
    UnitFile unit;
    std::string section;
    std::string pending; // a line continued with a trailing backslash
    bool commandSet = false;
    // Handles one complete logical line. The section is remembered with its brackets between
    // calls, so a key counts only under the right heading.
    auto apply = [&](std::string_view line) {
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            return;
        }
        if (line.front() == '[') {
            section = std::string(line);
            return;
        }
        auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            return;
        }
        auto key = inputtext::trimBlanks(line.substr(0, equals));
        auto value = inputtext::trimBlanks(line.substr(equals + 1));
        if (section == "[Unit]" && key == "Description") {
            unit.description = std::string(value);
        } else if (section == "[Service]" && key == "ExecStart") {
            // An empty assignment clears the list; the first command is the one that starts the job.
            if (value.empty()) {
                unit.command.clear();
                commandSet = false;
            } else if (!commandSet) {
                // Skips the special characters that may stand before the program: "-/usr/bin/foo
                // --bar" gives /usr/bin/foo and --bar.
                auto prefixEnd = value.find_first_not_of("@-:+!");
                unit.command =
                    desktop::splitCommandLine(prefixEnd == std::string_view::npos ? "" : value.substr(prefixEnd));
                // Stays false when the split gives no words, so a later ExecStart line can still
                // supply the command.
                commandSet = !unit.command.empty();
            }
        } else if (section == "[Service]" && key == "Restart") {
            // The last Restart line decides: "on-failure" gives true, "no" or an empty value gives
            // false.
            unit.restarts = !value.empty() && value != "no";
        } else if (section == "[Install]" && (key == "WantedBy" || key == "RequiredBy" || key == "UpheldBy") &&
                   !value.empty()) {
            unit.installable = true;
        }
    };
    inputtext::forEachLine(text, [&](std::string_view raw) {
        auto line = inputtext::trimBlanks(raw);
        // Comments are dropped before the backslash check, otherwise a comment ending in a
        // backslash would swallow the line after it.
        if (pending.empty() && !line.empty() && (line.front() == '#' || line.front() == ';')) {
            return;
        }
        if (!line.empty() && line.back() == '\\') {
            // The backslash becomes a space, so the words on either side stay apart. It also means
            // that pending is never empty during a continuation, which the checks on it rely on.
            pending.append(line.substr(0, line.size() - 1));
            pending += ' ';
            return;
        }
        if (!pending.empty()) {
            pending.append(line);
            apply(inputtext::trimBlanks(pending));
            pending.clear();
            return;
        }
        apply(line);
    });
    // A text that ends in the middle of a continuation still has its last line applied.
    if (!pending.empty()) {
        apply(inputtext::trimBlanks(pending));
    }
    return unit;
}

// Takes the first two columns: "foo.service enabled enabled" sets foo.service to "enabled". Lines
// with a single column, or with no dot in the first one, are not units and are skipped.
std::map<std::string, std::string> parseSystemctlUnitFiles(std::string_view text) {
    std::map<std::string, std::string> states;
    inputtext::forEachLine(text, [&](std::string_view line) {
        auto fields = desktop::splitCommandLine(line);
        if (fields.size() < 2 || fields[0].find('.') == std::string::npos) {
            return;
        }
        states[fields[0]] = fields[1];
    });
    return states;
}

// Reads blocks of Id and MainPID lines separated by blank lines. The two may come in either order
// within a block, as nothing is stored until the block ends.
std::map<std::string, std::int32_t> parseSystemctlShow(std::string_view text) {
    std::map<std::string, std::int32_t> running;
    std::optional<std::string> id;
    std::optional<std::int32_t> pid;
    auto finish = [&] {
        // A MainPID of 0 means that the unit has no main process, so it is left out. Both values
        // are cleared in any case, so that a process ID cannot pass to the next unit.
        if (id && pid && *pid > 0) {
            running[*id] = *pid;
        }
        id.reset();
        pid.reset();
    };
    inputtext::forEachLine(text, [&](std::string_view raw) {
        auto line = inputtext::trimBlanks(raw);
        if (line.empty()) {
            finish();
            return;
        }
        auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            return;
        }
        auto key = line.substr(0, equals);
        auto value = line.substr(equals + 1);
        if (key == "Id") {
            if (id) {
                finish(); // a new block without a blank line before it
            }
            id = std::string(value);
        } else if (key == "MainPID") {
            std::int32_t number = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            // The whole value has to be a number that fits; "12x" leaves the process ID unset.
            if (error == std::errc() && end == value.data() + value.size()) {
                pid = number;
            }
        }
    });
    // The last block may have no blank line after it and would be lost without this call.
    finish();
    return running;
}

// With a user column, "@reboot root /usr/bin/foo -x" gives the user root and the command
// /usr/bin/foo -x. Without one, root would be the first word of the command.
std::vector<RebootJob> parseRebootJobs(std::string_view text, bool withUserColumn) {
    static constexpr std::string_view schedule = "@reboot";
    std::vector<RebootJob> jobs;
    int number = 0;
    inputtext::forEachLine(text, [&](std::string_view raw) {
        // Counts each line, including those skipped below, so a job's number is its place in the
        // text, starting at 1.
        ++number;
        auto line = inputtext::trimBlanks(raw);
        // A blank must follow the word, so "@rebooted" does not match. The length is compared
        // first because a bare "@reboot" has no character there to look at.
        if (!line.starts_with(schedule) || line.size() == schedule.size() ||
            (line[schedule.size()] != ' ' && line[schedule.size()] != '\t')) {
            return;
        }
        std::vector<std::string> words;
        std::string_view rest = line.substr(schedule.size());
        while (true) {
            rest = inputtext::trimBlanks(rest);
            if (rest.empty()) {
                break;
            }
            // Splits at blanks only and gives quotes no meaning: sh -c "a b" becomes four words,
            // with the quote marks kept.
            auto end = rest.find_first_of(" \t");
            words.emplace_back(rest.substr(0, end));
            if (end == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(end);
        }
        RebootJob job;
        job.line = number;
        if (withUserColumn && !words.empty()) {
            job.user = words.front();
            words.erase(words.begin());
        }
        // Checked after the user is taken off, so a line with a user but no command gives no job.
        if (words.empty()) {
            return;
        }
        job.command = std::move(words);
        jobs.push_back(std::move(job));
    });
    return jobs;
}

} // namespace zorv::platform::sessionstartup

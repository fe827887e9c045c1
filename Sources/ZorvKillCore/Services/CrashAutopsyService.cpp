/*
 * Collects crash, hang and resource reports from folders and from the system's coredump list, and
 * gives each a kind, a code and a plain explanation in two languages. A scan first gathers cheap
 * candidates, cuts them to the newest, and only then opens and parses files, choosing the JSON or
 * the line-based parser by extension. Coredump records arrive already parsed and join the same
 * list. The parsers start from what the file name and date tell, let the content override it, and
 * end in `explainReason`. Apart from scanning, the service shows a report's raw text and moves
 * reports of the user's folder to the trash.
 */
#include "ZorvKillCore/Services/CrashAutopsyService.hpp"

#include "ZorvKillCore/Services/DiagnosticReportLocations.hpp"
#include "ZorvKillCore/Services/PlatformToolRunner.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/CrashDumps.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/InputText.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/SignalNames.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <variant>

namespace zorv {
namespace {

namespace fs = std::filesystem;
using json::Json;

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Reads at most `limit` bytes from the start of the stream; a read error ends the reading.
std::string readPrefix(std::ifstream& stream, std::int64_t limit) {
    std::string data;
    char buffer[16384];
    // A read that meets the end of the file fails the stream but still reports the bytes it got,
    // so they are appended before this test ends the loop. A file of 20000 bytes with a higher
    // limit comes as 16384 and then 3616.
    while (limit > 0 && stream) {
        auto chunk = static_cast<std::streamsize>(std::min<std::int64_t>(limit, sizeof buffer));
        stream.read(buffer, chunk);
        auto got = stream.gcount();
        if (got <= 0) {
            break;
        }
        data.append(buffer, static_cast<size_t>(got));
        limit -= got;
    }
    return data;
}

// The pointer leads into `object` and is valid only as long as that value lives unchanged. A key
// holding JSON null gives a pointer, not nullptr, so callers still have to check the type.
const Json* member(const Json& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A value of another type counts as absent, so one odd field in a report costs that field and not
// the whole report.
std::optional<std::string> textMember(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

const Json* objectMember(const Json& object, const char* key) {
    const Json* value = member(object, key);
    return value != nullptr && value->is_object() ? value : nullptr;
}

// Reads exactly `count` digits and moves past them.
std::optional<int> digitsAt(std::string_view text, size_t& pos, size_t count) {
    // On failure `pos` stays where it was and the caller decides whether that ends the parse.
    auto value = inputtext::fixedDigits(text, pos, count);
    if (value) {
        pos += count;
    }
    return value;
}

// Moves on only when the character matches, so a caller can try one character after another at the
// same place, as the zone sign does.
bool take(std::string_view text, size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// The candidate of a scan: a report file, or a coredump record already read from the tool.
struct Candidate {
    // A path is still to be parsed, should it survive the cut to the limit; a report is complete
    // and is just moved into the result.
    std::variant<fs::path, CrashAutopsyReport> source;
    // Decides which candidates survive the cut: the last write time of a file, or the time of the
    // dump for a record.
    Date modified;
    std::int64_t size = 0;
    bool isUserOwned = false;
};

// The folder counts as the user's when its normalised path starts with the home path, as text.
bool isInsideHome(const fs::path& folder, const std::string& home) {
    return platform::files::standardizedPath(folder).string().compare(0, home.size(), home) == 0;
}

// Reads directory entries and their attributes but opens no report, which keeps a folder with many
// old reports cheap to scan.
void collectFolder(const fs::path& folder, const std::string& home, std::vector<Candidate>& out) {
    const bool isUserOwned = isInsideHome(folder, home);
    std::error_code error;
    fs::directory_iterator iterator(folder, error);
    // A folder that does not exist or cannot be read adds nothing, and the scan goes on with the
    // next one.
    if (error) {
        return;
    }
    for (auto end = fs::directory_iterator(); iterator != end; iterator.increment(error)) {
        if (error) {
            return;
        }
        const auto& entry = *iterator;
        auto name = entry.path().filename().string();
        if (name.empty() || name.front() == '.' || !diagnosticReports::hasReportExtension(entry.path())) {
            continue;
        }
        std::error_code attributeError;
        auto modified = entry.last_write_time(attributeError);
        // An entry can vanish between being listed and being asked for its date; it is then left
        // out and the others stay.
        if (attributeError) {
            continue;
        }
        std::int64_t size = 0;
        if (entry.is_regular_file(attributeError)) {
            auto bytes = entry.file_size(attributeError);
            if (attributeError) {
                continue;
            }
            size = static_cast<std::int64_t>(bytes);
        }
        // File times count from the epoch of their own clock, so they have to be converted before
        // they can be compared with the system-clock times of the coredump records.
        auto date = std::chrono::file_clock::to_sys(modified);
        out.push_back(Candidate{entry.path(), std::chrono::time_point_cast<Date::duration>(date), size, isUserOwned});
    }
}

void sortNewestFirst(std::vector<CrashAutopsyReport>& reports) {
    std::stable_sort(reports.begin(), reports.end(),
                     [](const auto& a, const auto& b) { return a.timestamp > b.timestamp; });
}

} // namespace

// Binds the service to the real system: the report folders, the tool runner and the trash. The
// service reaches these through its settings, so a different `Settings` redirects them without a
// change to the methods.
CrashAutopsyService::Settings CrashAutopsyService::Settings::standard() {
    Settings settings;
    settings.defaultFolders = diagnosticReports::defaultFolders();
    settings.userFolder = diagnosticReports::userFolder();
    settings.runTool = makeSystemToolRunner();
    settings.trash = platform::makeTrash();
    return settings;
}

CrashAutopsyService::CrashAutopsyService() : CrashAutopsyService(Settings::standard()) {}

CrashAutopsyService::CrashAutopsyService(Settings settings) : settings_(std::move(settings)) {}

std::vector<CrashAutopsyReport>
CrashAutopsyService::scanRecentReports(int limit, const std::optional<std::vector<fs::path>>& directories) const {
    // Has to come before the cast to an unsigned size further down, where a negative limit would
    // turn into a huge one.
    if (limit <= 0) {
        return {};
    }
    const auto home = platform::paths::home().string();
    std::vector<Candidate> candidates;
    for (const auto& folder : directories ? *directories : settings_.defaultFolders) {
        collectFolder(folder, home, candidates);
    }
    // Coredump records belong to the default scan only; a caller who names folders gets just what
    // lies in them.
    if (!directories) {
        for (auto& report : coredumpReports()) {
            // Time and size are copied out first because the report itself is moved into the
            // candidate.
            auto timestamp = report.timestamp;
            auto size = report.fileSizeBytes;
            candidates.push_back(Candidate{std::move(report), timestamp, size, false});
        }
    }
    // The cut comes before parsing, so at most `limit` files are opened. With a limit of 20 and
    // 500 candidates, 480 are never read. A file that then proves unreadable is not replaced by
    // the next older one, so the result can be shorter than the limit. Being stable, the sort
    // keeps equal dates in the order of collection, with files ahead of coredump records.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.modified > b.modified; });
    if (candidates.size() > static_cast<size_t>(limit)) {
        candidates.resize(static_cast<size_t>(limit));
    }

    std::vector<CrashAutopsyReport> reports;
    for (auto& candidate : candidates) {
        if (auto* record = std::get_if<CrashAutopsyReport>(&candidate.source)) {
            reports.push_back(std::move(*record));
        } else if (auto report = parseReportFile(std::get<fs::path>(candidate.source), candidate.modified,
                                                 candidate.size, candidate.isUserOwned)) {
            reports.push_back(std::move(*report));
        }
    }
    // A second sort is needed because a parser may replace the file's date with the time written
    // in the report, which can change the order.
    sortNewestFirst(reports);
    return reports;
}

std::vector<CrashAutopsyReport> CrashAutopsyService::coredumpReports() const {
    // Without a record list from the tool the result is empty, so a scan still returns the reports
    // found in folders.
    auto records = platform::crashdumps::listRecords(settings_.coredumpctl, platformToolRunner(settings_.runTool));
    return records ? parseCoredumpList(*records) : std::vector<CrashAutopsyReport>{};
}

std::optional<CrashAutopsyReport> CrashAutopsyService::parseReportFile(const fs::path& file, Date modifiedDate,
                                                                       std::int64_t fileSize, bool isUserOwned) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    // The cap bounds the memory a huge report can take. What lies beyond it is not parsed, so a
    // longer report is judged by its beginning.
    auto bytes = readPrefix(stream, maxReportBytes);
    if (bytes.empty()) {
        return std::nullopt;
    }
    auto text = text::repairUtf8(bytes);
    auto path = file.string();
    auto fileName = file.filename().string();
    // The extension alone picks the parser, in upper or lower case; anything but .ips is read as
    // lines of "Key: value".
    if (text::asciiLowercased(file.extension().string()) == ".ips") {
        return parseIPSContent(text, path, fileName, modifiedDate, fileSize, isUserOwned);
    }
    return parseTextDiagContent(text, path, fileName, modifiedDate, fileSize, isUserOwned);
}

CrashAutopsyReport CrashAutopsyService::parseIPSContent(std::string_view rawText, const std::string& filePath,
                                                        const std::string& fileName, Date modifiedDate,
                                                        std::int64_t fileSize, bool isUserOwned) {
    // Owns the characters that `text` points into, so it has to stay alive and unchanged until the
    // function returns.
    const auto repaired = text::repairUtf8(rawText);
    const std::string_view text = repaired;
    CrashAutopsyReport report;
    report.filePath = filePath;
    report.fileName = fileName;
    // Name, date and kind from the file are fallbacks that hold when the content is unreadable.
    // For the name, later sources win: the header's `app_name`, or else its `name`, and finally
    // the body's `procName`.
    report.appName = diagnosticReports::extractProcessPrefix(fileName);
    report.timestamp = modifiedDate;
    report.kind =
        contains(text::asciiLowercased(fileName), "jetsam") ? CrashReportKind::jetsamMemory : CrashReportKind::crash;
    report.exceptionCode = "Crash";
    report.fileSizeBytes = fileSize;
    report.isUserOwnedFile = isUserOwned;

    // The first line is one JSON object and the rest is another. They are parsed apart, so a body
    // that was cut off or damaged still leaves the header's values in place. Text without a line
    // break gives neither, and the fallbacks stand.
    if (auto newline = text.find('\n'); newline != std::string_view::npos) {
        if (auto header = json::parse(text.substr(0, newline)); header && header->is_object()) {
            if (auto name = textMember(*header, "app_name"); name && !name->empty()) {
                report.appName = *name;
            } else if (auto other = textMember(*header, "name"); other && !other->empty()) {
                report.appName = *other;
            }
            if (auto bundle = textMember(*header, "bundleID")) {
                report.bundleIdentifier = bundle;
            }
            if (auto version = textMember(*header, "app_version")) {
                report.appVersion = version;
            }
            if (auto stamp = textMember(*header, "timestamp")) {
                if (auto date = parseIPSTimestamp(*stamp)) {
                    report.timestamp = *date;
                }
            }
            // The value is compared as text; an absent or non-text `bug_type` is simply unequal
            // and leaves the kind as it was.
            if (textMember(*header, "bug_type") == "298") {
                report.kind = CrashReportKind::jetsamMemory;
            }
        }
        if (auto body = json::parse(text.substr(newline + 1)); body && body->is_object()) {
            if (auto name = textMember(*body, "procName"); name && !name->empty()) {
                report.appName = *name;
            }
            if (auto path = textMember(*body, "procPath")) {
                report.executablePath = path;
            }
            if (const Json* exception = objectMember(*body, "exception")) {
                auto type = textMember(*exception, "type").value_or("");
                auto signal = textMember(*exception, "signal").value_or("");
                // Without a type the signal is ignored as well. Type "EXC_BAD_ACCESS" with signal
                // "SIGSEGV" becomes "EXC_BAD_ACCESS (SIGSEGV)", in which `explainReason` can find
                // either name.
                if (type.empty()) {
                    report.exceptionCode = "Crash";
                } else if (!signal.empty()) {
                    report.exceptionCode = type + " (" + signal + ")";
                } else {
                    report.exceptionCode = type;
                }
            }
            if (const Json* termination = objectMember(*body, "termination")) {
                // The indicator is preferred, and the reason is used only when there is no
                // indicator text.
                if (auto indicator = textMember(*termination, "indicator")) {
                    report.terminationIndicator = indicator;
                } else if (auto reason = textMember(*termination, "reason")) {
                    report.terminationIndicator = reason;
                }
                if (auto ns = textMember(*termination, "namespace"); ns && text::asciiUppercased(*ns) == "JETSAM") {
                    report.kind = CrashReportKind::jetsamMemory;
                }
            }
            if (const Json* legacy = objectMember(*body, "legacyInfo")) {
                if (const Json* thread = objectMember(*legacy, "threadTriggered")) {
                    if (auto name = textMember(*thread, "name")) {
                        report.faultingThread = name;
                    }
                }
            }
        }
    }

    // Comes after the body because the file name, the header and the termination namespace can
    // each set this kind. It replaces whatever code the exception gave, so code and explanation
    // agree.
    if (report.kind == CrashReportKind::jetsamMemory) {
        report.exceptionCode = "JETSAM (Out of Memory)";
    }
    auto explanation = explainReason(report.kind, report.exceptionCode, report.terminationIndicator);
    report.humanSummaryEN = std::move(explanation.en);
    report.humanSummaryTR = std::move(explanation.tr);
    return report;
}

CrashAutopsyReport CrashAutopsyService::parseTextDiagContent(std::string_view rawText, const std::string& filePath,
                                                             const std::string& fileName, Date modifiedDate,
                                                             std::int64_t fileSize, bool isUserOwned) {
    const auto repaired = text::repairUtf8(rawText);
    const std::string_view text = repaired;
    CrashAutopsyReport report;
    report.filePath = filePath;
    report.fileName = fileName;
    report.appName = diagnosticReports::extractProcessPrefix(fileName);
    report.timestamp = modifiedDate;
    report.fileSizeBytes = fileSize;
    report.isUserOwnedFile = isUserOwned;
    // Kept aside until the lines are read, since the kind depends on the event and the indicator
    // joins two fields that may come in either order.
    std::optional<std::string> event;
    std::optional<std::string> actionTaken;
    std::optional<std::string> cpuUsed;

    // Bounds the work on long reports; fields are looked for in the first 70 lines, blank ones
    // included. Within them a repeated key overwrites the earlier value.
    constexpr int maxLines = 70;
    size_t pos = 0;
    for (int lineNumber = 0; lineNumber < maxLines && pos < text.size(); ++lineNumber) {
        // Unlike kernel and tool output, a report counts a carriage return alone as a line end too:
        // reports written by older tools use it, and the line limit counts those lines.
        size_t end = text.find_first_of("\r\n", pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (end == std::string_view::npos) {
            pos = text.size();
        } else {
            // A carriage return followed by a line feed is one line end, so both are skipped. In
            // "a\r\nb" the end is at 1 and the next line starts at 3; stepping by one would count
            // an empty line against the limit.
            pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
        }

        // Only the first colon separates, so a value such as "10:20:30" keeps its own colons.
        auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        auto key = text::lowercased(inputtext::trimBlanks(line.substr(0, colon)));
        auto value = std::string(inputtext::trimBlanks(line.substr(colon + 1)));
        // An empty field must not wipe out a fallback or a value found earlier.
        if (value.empty()) {
            continue;
        }
        if (key == "date/time") {
            if (auto date = parseIPSTimestamp(value)) {
                report.timestamp = *date;
            }
        } else if (key == "command" || key == "process") {
            // "Name [123]" names the process and its identifier; the name alone is kept.
            std::string_view rest = value;
            std::optional<std::string_view> first;
            // Finds the first non-empty piece between opening brackets. "Editor [123]" gives
            // "Editor ", trimmed to "Editor". With a leading bracket the first piece is empty and
            // the search goes on behind it; a value of brackets alone yields no piece and is kept
            // whole.
            while (!rest.empty()) {
                auto bracket = rest.find('[');
                auto piece = rest.substr(0, bracket);
                if (!piece.empty()) {
                    first = piece;
                    break;
                }
                if (bracket == std::string_view::npos) {
                    break;
                }
                rest.remove_prefix(bracket + 1);
            }
            report.appName = first ? std::string(inputtext::trimBlanks(*first)) : value;
        } else if (key == "path") {
            report.executablePath = value;
        } else if (key == "identifier") {
            report.bundleIdentifier = value;
        } else if (key == "version") {
            report.appVersion = value;
        } else if (key == "event") {
            event = value;
        } else if (key == "action taken") {
            actionTaken = value;
        } else if (key == "cpu used") {
            cpuUsed = value;
        }
    }

    const auto lowerName = text::asciiLowercased(fileName);
    const auto lowerEvent = event ? text::lowercased(*event) : std::string();
    // The order settles mixed signs: a .hang file whose event mentions "cpu" counts as a CPU
    // report. Name and event are tested before the .crash ending, and what matches nothing is a
    // general diagnostic.
    if (contains(lowerName, "cpu_resource") || (event && contains(lowerEvent, "cpu"))) {
        report.kind = CrashReportKind::cpuResource;
    } else if (lowerName.ends_with(".hang") || lowerName.ends_with(".spin") ||
               (event && contains(lowerEvent, "hang"))) {
        report.kind = CrashReportKind::hang;
    } else if (lowerName.ends_with(".crash")) {
        report.kind = CrashReportKind::crash;
    } else {
        report.kind = CrashReportKind::diagnostic;
    }

    // The report's own event wording wins; the fixed texts stand in by kind, so the code is not
    // left blank.
    if (event) {
        report.exceptionCode = *event;
    } else if (report.kind == CrashReportKind::hang) {
        report.exceptionCode = "Application Hang";
    } else if (report.kind == CrashReportKind::cpuResource) {
        report.exceptionCode = "CPU Resource Limit";
    } else {
        report.exceptionCode = "Diagnostic Event";
    }

    // Both parts are joined by a middle dot; a single one stands alone, and with neither the
    // indicator stays unset.
    if (cpuUsed && actionTaken) {
        report.terminationIndicator = *cpuUsed + " \u00B7 " + *actionTaken;
    } else if (cpuUsed || actionTaken) {
        report.terminationIndicator = cpuUsed ? *cpuUsed : *actionTaken;
    }

    auto explanation = explainReason(report.kind, report.exceptionCode, report.terminationIndicator);
    report.humanSummaryEN = std::move(explanation.en);
    report.humanSummaryTR = std::move(explanation.tr);
    return report;
}

// Accepts exactly one layout and gives none on any departure, so callers keep the file's date. The
// time "10:20:30.12 +0300" has a fraction of 120 ms and an offset of 180 minutes, which makes it
// 07:20:30.120 UTC.
std::optional<Date> CrashAutopsyService::parseIPSTimestamp(std::string_view text) {
    using namespace std::chrono;
    size_t pos = 0;
    auto year = digitsAt(text, pos, 4);
    if (!year || !take(text, pos, '-')) {
        return std::nullopt;
    }
    auto month = digitsAt(text, pos, 2);
    if (!month || !take(text, pos, '-')) {
        return std::nullopt;
    }
    auto day = digitsAt(text, pos, 2);
    if (!day || !take(text, pos, ' ')) {
        return std::nullopt;
    }
    auto hour = digitsAt(text, pos, 2);
    if (!hour || !take(text, pos, ':')) {
        return std::nullopt;
    }
    auto minute = digitsAt(text, pos, 2);
    if (!minute || !take(text, pos, ':')) {
        return std::nullopt;
    }
    auto second = digitsAt(text, pos, 2);
    if (!second) {
        return std::nullopt;
    }
    // Hundredths or thousandths of a second, or none.
    milliseconds fraction{0};
    // The fraction may be left out, but a point must be followed by two or three digits. Two
    // digits are hundredths, hence the factor of ten: ".12" is 120 ms and ".123" is 123 ms.
    if (take(text, pos, '.')) {
        size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            ++pos;
        }
        size_t count = pos - start;
        if (count != 2 && count != 3) {
            return std::nullopt;
        }
        int value = 0;
        std::from_chars(text.data() + start, text.data() + pos, value);
        fraction = milliseconds(count == 2 ? value * 10 : value);
    }
    if (!take(text, pos, ' ')) {
        return std::nullopt;
    }
    // The zone as +hhmm or -hhmm (a colon between hours and minutes is read too).
    int sign = 0;
    if (take(text, pos, '+')) {
        sign = 1;
    } else if (take(text, pos, '-')) {
        sign = -1;
    } else {
        return std::nullopt;
    }
    auto zoneHours = digitsAt(text, pos, 2);
    // The result is ignored on purpose, as the colon is optional: "+0300" and "+03:00" read the
    // same.
    take(text, pos, ':');
    auto zoneMinutes = digitsAt(text, pos, 2);
    // Comparing `pos` with the length refuses text after the zone, so a longer string is not taken
    // for a valid time.
    if (!zoneHours || !zoneMinutes || pos != text.size() || *zoneHours > 23 || *zoneMinutes > 59) {
        return std::nullopt;
    }

    year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                        std::chrono::day(static_cast<unsigned>(*day))};
    // The calendar check refuses days such as the 31st of a month with 30 days; the digit reading
    // alone would let them through. A second of 60 is refused too.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    auto local = sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second) + fraction;
    // The sign covers hours and minutes together, so "-0130" is minus 90 minutes. Subtracting it
    // moves the local time 90 minutes later, to UTC.
    auto offset = minutes(sign * (*zoneHours * 60 + *zoneMinutes));
    return dateIfRepresentable(local - offset);
}

std::vector<CrashAutopsyReport> CrashAutopsyService::parseCoredumpList(std::string_view text) {
    std::vector<CrashAutopsyReport> reports;
    // Output that is no JSON array gives an empty list rather than an error.
    auto list = json::parse(text::repairUtf8(text));
    if (!list || !list->is_array()) {
        return reports;
    }
    for (const auto& record : *list) {
        if (!record.is_object()) {
            continue;
        }
        const Json* exe = member(record, "exe");
        const Json* pid = member(record, "pid");
        const Json* time = member(record, "time");
        // Program, process id and time are needed to name and identify a record, so one without
        // them is skipped and the rest of the list is still read. The type checks also make sure
        // that the conversions below match the stored types.
        if (exe == nullptr || !exe->is_string() || exe->get<std::string>().empty() || pid == nullptr ||
            !pid->is_number_integer() || time == nullptr || !time->is_number_unsigned()) {
            continue;
        }
        auto executable = exe->get<std::string>();
        auto processID = pid->get<std::int64_t>();
        auto microseconds = time->get<std::uint64_t>();
        // The count is unsigned but the duration is signed, so it is capped first; a larger number
        // would otherwise turn into a time before the epoch.
        auto timestamp = dateIfRepresentable(std::chrono::sys_time<std::chrono::microseconds>(
            std::chrono::microseconds(static_cast<std::int64_t>(std::min<std::uint64_t>(microseconds, INT64_MAX)))));
        if (!timestamp) {
            continue;
        }

        CrashAutopsyReport report;
        report.appName = fs::path(executable).filename().string();
        report.executablePath = executable;
        // A made-up name for display: "/usr/bin/tool" with process 42 gives "core.tool.42".
        report.fileName = "core." + report.appName + "." + std::to_string(processID);
        // No file stands behind a record: its time and process identify it.
        report.filePath = "coredump:" + std::to_string(microseconds) + ":" + std::to_string(processID);
        report.timestamp = *timestamp;
        report.kind = CrashReportKind::crash;
        report.exceptionCode = "Crash";
        // A number is turned into a signal name because `explainReason` searches for names such as
        // SIGSEGV. A number without a known name, or an empty text, leaves "Crash".
        if (const Json* signal = member(record, "sig")) {
            if (signal->is_number_integer()) {
                if (auto name = platform::signalName(signal->get<int>())) {
                    report.exceptionCode = *name;
                }
            } else if (signal->is_string() && !signal->get<std::string>().empty()) {
                report.exceptionCode = signal->get<std::string>();
            }
        }
        // The size is optional; without a usable one the record is kept and the field holds its
        // default.
        if (const Json* size = member(record, "size"); size != nullptr && size->is_number_unsigned()) {
            report.fileSizeBytes =
                static_cast<std::int64_t>(std::min<std::uint64_t>(size->get<std::uint64_t>(), INT64_MAX));
        }
        auto explanation = explainReason(report.kind, report.exceptionCode, report.terminationIndicator);
        report.humanSummaryEN = std::move(explanation.en);
        report.humanSummaryTR = std::move(explanation.tr);
        reports.push_back(std::move(report));
    }
    return reports;
}

// The tests run from the surest sign to the vaguest: first the kind, then names within the code,
// then the indicator. Names are searched as parts of the upper-cased code, so combined codes match
// as well. "EXC_CRASH (SIGSEGV)" is explained as a memory access fault because that test comes
// before the one for EXC_CRASH.
CrashAutopsyService::Explanation CrashAutopsyService::explainReason(CrashReportKind kind, std::string_view code,
                                                                    const std::optional<std::string>& indicator) {
    const auto upper = text::asciiUppercased(code);
    if (kind == CrashReportKind::jetsamMemory || contains(upper, "JETSAM")) {
        return {"System ran low on memory and the system terminated this app to protect stability.",
                "Sistem belleği (RAM) dolduğu için sistem kararlılığı korumak adına uygulamayı kapattı."};
    }
    if (kind == CrashReportKind::hang) {
        return {"Main UI thread stopped responding to user events (deadlock or slow I/O stall).",
                "Ana arayüz iş parçacığı kilitlendi veya yavaş disk/ağ beklemesi yüzünden dondu."};
    }
    if (kind == CrashReportKind::cpuResource) {
        return {"Exceeded sustained CPU usage budget (possible stuck loop or runaway background work).",
                "Uzun süre aşırı CPU tüketti (takılı kalmış döngü veya yoğun arka plan görevi)."};
    }
    if (contains(upper, "EXC_BAD_ACCESS") || contains(upper, "SIGSEGV") || contains(upper, "SIGBUS")) {
        return {"Invalid memory access inside the application (null/dangling pointer bug).",
                "Uygulama içinde geçersiz bellek erişimi oluştu (yazılım içi bellek/pointer hatası)."};
    }
    if (contains(upper, "EXC_BREAKPOINT") || contains(upper, "SIGTRAP")) {
        return {"Internal assertion or fatal precondition failed (app halted itself safely).",
                "Uygulama içi kritik doğrulama hatası oluştu (uygulama kendini durdurdu)."};
    }
    if (contains(upper, "EXC_GUARD")) {
        return {"Protected OS resource guard violation (invalid file descriptor, Mach port, or system call).",
                "Korumalı sistem kaynağı kural ihlali (geçersiz dosya/port tanıtıcısı veya sistem çağrısı hatası)."};
    }
    if (contains(upper, "SIGABRT") || contains(upper, "EXC_CRASH")) {
        return {"Unhandled exception or runtime abort terminated the process.",
                "Yakalanmayan bir hata (exception) veya çalışma zamanı iptali nedeniyle kapandı."};
    }
    if (indicator && !indicator->empty()) {
        // The indicator is the report's own wording and has no translation, so both languages show
        // it as it is.
        return {*indicator, *indicator};
    }
    return {"Diagnostic snapshot captured by the system for abnormal behavior.",
            "Sistem tarafından anormal davranış veya kaynak kullanımı raporu kaydedildi."};
}

std::string CrashAutopsyService::readRawPreview(const std::string& path, std::int64_t maxBytes) const {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return zorvText("Unable to open report file.", "Rapor dosyası açılamadı.");
    }
    auto bytes = readPrefix(stream, maxBytes);
    // The limit can fall inside a multi-byte character; the repair keeps the broken tail from
    // making the text ill-formed.
    auto text = text::repairUtf8(bytes);
    // Compares the bytes read, not the text, because the repair can change the length.
    if (static_cast<std::int64_t>(bytes.size()) == maxBytes) {
        text += "\n\n... [truncated at " + ZorvByteFormatter::format(maxBytes) + "] ...";
    }
    return text;
}

// Moves a report only when it lies below the user's report folder. Without a trash, or when a path
// cannot be resolved, nothing is moved and the answer is false.
bool CrashAutopsyService::trashUserReport(const std::string& path) const {
    if (path.empty() || !settings_.trash) {
        return false;
    }
    // Both sides resolved the same way: "." and "..", and symbolic links as far as they exist, so
    // neither a climbing path nor a link out of the folder passes the test.
    std::error_code error;
    auto folder = fs::weakly_canonical(fs::absolute(settings_.userFolder, error), error);
    if (error || folder.empty()) {
        return false;
    }
    auto target = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) {
        return false;
    }
    // The closing slash makes the test respect folder names: "/r/reports/" does not match
    // "/r/reports-old/a", which "/r/reports" would.
    auto prefix = folder.string();
    if (prefix.empty() || prefix.back() != '/') {
        prefix += '/';
    }
    auto candidate = target.string();
    // A target no longer than the prefix cannot name something inside, so the folder itself is
    // refused as well.
    if (candidate.size() <= prefix.size() || candidate.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    // The resolved path is handed over, the same one the test was made on, and not the text the
    // caller gave.
    return settings_.trash->moveToTrash(target).moved;
}

} // namespace zorv

/*
 * Checks the snapshot service with scripted input, so that exact results can be expected.
 * FakeProcessSource stands in for the system's process data, FakeWorkspace for the running
 * applications and FakeProbe for the answers of their windows; the parsing, tree and naming
 * functions are called directly on small lists. The service remembers things between passes, such
 * as earlier readings, high CPU samples and script names, so the order of captures on one service
 * is part of many tests, and a new service is made where no history may interfere. The test and
 * the service share the fakes through pointers, so changing the source between two passes is how
 * time goes by.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKillCore/Services/SnapshotDoubles.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace zorv;
using zorv::testing::FakeProbe;
using zorv::testing::FakeProcessSource;
using zorv::testing::FakeWorkspace;

namespace {

// Sets the fields the tree functions work with, pid, parent, CPU share and memory, plus a name
// such as p10 for pid 10. Other fields keep their defaults.
ProcessEntry entry(int32_t pid, int32_t ppid, double cpu = 0, int64_t memory = 0) {
    ProcessEntry fields;
    fields.pid = pid;
    fields.ppid = ppid;
    fields.cpuPercent = cpu;
    fields.memoryBytes = memory;
    fields.name = "p" + std::to_string(pid);
    return ProcessEntry::make(fields);
}

// Gives a reference into the list passed in, so the list must live as long as the reference is
// used. If a pid is listed twice the first entry is returned. A missing pid throws, which fails
// the test with the pid in the message instead of reading past the end.
const ProcessEntry& byPID(const std::vector<ProcessEntry>& entries, int32_t pid) {
    auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.pid == pid; });
    if (found == entries.end()) {
        throw std::runtime_error("no entry for pid " + std::to_string(pid));
    }
    return *found;
}

// The third field repeats the pid and the elapsed text is fixed. The start time is 1000 plus the
// pid, so that row 100 starts at 1100; tests on process identity change it afterwards.
platform::ProcessTableRow row(int32_t pid, int32_t ppid, uint32_t uid, std::string state, std::string command,
                              double cpu = 0, int64_t resident = 0) {
    return {pid, ppid, pid, uid, std::move(state), cpu, resident, "00:05", std::move(command), 1000u + pid};
}

} // namespace

TEST(ProcessSnapshotService, ProcessTableLinesFollowTheLineRule) {
    const auto rows = ProcessSnapshotService::parsePSOutput(zorv::testing::fixture("ps/ps-axo.txt"));
    // A line that breaks the rule is left out, while an unreadable figure inside a good line
    // becomes 0 and the line stays. Sizes are multiplied by 1024, so 10240 in the text gives
    // 10485760. The user id 4294967295 is the largest 32-bit value and would not survive being
    // read as a signed number.
    const std::vector<ParsedPSRow> expected = {
        {1, 0, 1, 0, "Ss", 0.3, 18120 * 1024, "2-04:05:06", "/usr/lib/systemd/systemd"},
        // Decimal comma, KiB to bytes, inner spaces kept and trailing ones dropped.
        {412, 1, 412, 1000, "S+", 12.5, 10485760, "03:12", "/opt/Example Tools/bin/my tool"},
        {413, 412, 412, 1000, "R", 0, 0, "01:00:00", "/usr/bin/yes"}, // unreadable CPU and size count as 0
        {414, 412, 412, 1000, "Z", 0, 0, "00:01", ""},                // exactly eight fields
        // Seven fields, a non-numeric pid and a negative uid are skipped.
        {417, 412, 412, 1000, "T", 1.5, 0, "00:09", "/usr/bin/sleep"}, // CR LF ending, negative size
        {418, 2, 0, 0, "I", 0, 0, "00:02", "kworker/0:1-events"},      // tabs around the line
        {419, 1, 419, 0, "S", 0, 4096, "00:02", "/usr/bin/inner\tgap"},
        {420, 1, 420, 0, "S", 0, 4096, "00:03", "/usr/bin/nbsp"}, // no-break spaces separate fields
        {421, 1, 421, 4294967295u, "S", 0, 4096, "00:04", "/usr/bin/nobody"},
        {422, 1, 422, 0, "S", 0, 4096, "00:05", "/usr/bin/after-separator"}, // U+2028 ends a line
        {423, 1, 423, 0, "S", 0, 4096, "00:06", "/usr/bin/caf\xEF\xBF\xBD"}, // invalid byte repaired
    };
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(ProcessSnapshotService::parsePSOutput("").empty());
}

TEST(ProcessSnapshotService, TreeTotalsAndLeafFirstOrder) {
    // 11 and 13 are children of 10, 12 a child of 11.
    std::vector<ProcessEntry> list = {entry(10, 1, 1.0, 100), entry(11, 10, 2.0, 200), entry(12, 11, 4.0, 400),
                                      entry(13, 10, 8.0, 800)};
    // The walk takes children in list order and puts each one after its own descendants: below 10
    // it meets 11, goes down to 12 first, then adds 11, then 13. The starting process is not part
    // of the result, so a leaf gives an empty list.
    EXPECT_EQ(ProcessSnapshotService::descendantPIDsLeafFirst(10, list), (std::vector<int32_t>{12, 11, 13}));
    EXPECT_EQ(ProcessSnapshotService::descendantPIDsLeafFirst(12, list), std::vector<int32_t>{});

    auto totals = ProcessSnapshotService::attachSubtreeTotals(list);
    ASSERT_EQ(totals.size(), 4u);
    EXPECT_EQ(totals[0].pid, 10); // order kept
    // Grandchildren count too, so 11, 12 and 13 make three. The count leaves the process itself
    // out, but the sums include it: 1 + 2 + 4 + 8 = 15 percent and 100 + 200 + 400 + 800 = 1500
    // bytes.
    EXPECT_EQ(totals[0].childCount, 3);
    EXPECT_DOUBLE_EQ(totals[0].treeCPUPercent, 15.0);
    EXPECT_EQ(totals[0].treeMemoryBytes, 1500);
    EXPECT_EQ(totals[1].childCount, 1);
    EXPECT_DOUBLE_EQ(totals[1].treeCPUPercent, 6.0);
    EXPECT_EQ(totals[2].childCount, 0);
    EXPECT_EQ(totals[2].treeMemoryBytes, 400);
    EXPECT_TRUE(ProcessSnapshotService::attachSubtreeTotals({}).empty());
}

// A machine-sized table in shuffled order against the sums worked out one descendant at a time, and a
// pid listed twice: both of its entries carry the same totals and each counts under the parent.
TEST(ProcessSnapshotService, TreeTotalsOfAWholeTableMatchTheSumsOfEachSubtree) {
    std::vector<ProcessEntry> list;
    // Pid 20 gives 20 * 7919 = 158380, which leaves 15 when divided by 19, so its parent is 17.
    // The largest product, 1501 * 7919 = 11886419, still fits in 32 bits.
    for (int32_t pid = 2; pid < 1502; ++pid) {
        // Each process below one of the earlier ones (or below 1, which is not listed): a forest.
        const int32_t parent = pid % 7 == 0 ? 1 : 2 + (pid * 7919) % (pid - 1);
        // CPU shares are the whole numbers 0 to 4, which a double adds up exactly in whatever
        // order, so the totals can be compared although the two methods add differently.
        list.push_back(entry(pid, parent, pid % 5, pid * 10));
    }
    // Reversed, the list runs from 1501 down to 2; the rotation then starts it at 901 and puts
    // 1501 to 902 at the end. Some parents now come after their children and others before them,
    // so the totals cannot depend on either order.
    std::reverse(list.begin(), list.end());
    std::rotate(list.begin(), list.begin() + 600, list.end());
    const auto totals = ProcessSnapshotService::attachSubtreeTotals(list);
    ASSERT_EQ(totals.size(), list.size());
    for (std::size_t index = 0; index < list.size(); ++index) {
        // The slow way to the same figures: list what runs below one process, then look up and add
        // each of them. This also ties the two functions together, since they must agree on who
        // belongs to a subtree.
        const auto below = ProcessSnapshotService::descendantPIDsLeafFirst(list[index].pid, list);
        double cpu = list[index].cpuPercent;
        int64_t memory = list[index].memoryBytes;
        for (int32_t pid : below) {
            cpu += byPID(list, pid).cpuPercent;
            memory += byPID(list, pid).memoryBytes;
        }
        ASSERT_EQ(totals[index].pid, list[index].pid);
        EXPECT_EQ(totals[index].childCount, static_cast<int64_t>(below.size())) << list[index].pid;
        EXPECT_DOUBLE_EQ(totals[index].treeCPUPercent, cpu) << list[index].pid;
        EXPECT_EQ(totals[index].treeMemoryBytes, memory) << list[index].pid;
    }

    const auto twice = ProcessSnapshotService::attachSubtreeTotals(
        {entry(10, 1, 1, 100), entry(11, 10, 2, 200), entry(12, 11, 4, 400), entry(11, 10, 2, 200)});
    // Both entries of 11 count under 10, and so does 12 once through each of them, which makes
    // four. The memory is 100 + 2 * (200 + 400) = 1300 bytes.
    EXPECT_EQ(twice[0].childCount, 4);
    EXPECT_EQ(twice[0].treeMemoryBytes, 100 + 2 * 600);
    for (std::size_t index : {1u, 3u}) {
        EXPECT_EQ(twice[index].childCount, 1) << index;
        EXPECT_EQ(twice[index].treeMemoryBytes, 600) << index;
        EXPECT_DOUBLE_EQ(twice[index].treeCPUPercent, 6) << index;
    }
}

TEST(ProcessSnapshotService, SelfParentsCyclesAndHugeMemoryEndTheWalk) {
    // 20 names itself as parent; 30 -> 31 -> 32 -> 30 loop; 40's children hold more than fits.
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    std::vector<ProcessEntry> list = {entry(20, 20, 1, 10), entry(30, 32, 1, 1), entry(31, 30, 1, 1),
                                      entry(32, 31, 1, 1),  entry(40, 1, 0, 5),  entry(41, 40, 0, max),
                                      entry(42, 40, 0, max)};
    // A process that names itself as its parent is not its own descendant.
    EXPECT_TRUE(ProcessSnapshotService::descendantPIDsLeafFirst(20, list).empty());
    // From 30 the walk reaches 31 and then 32, whose child is 30 again, where it started. It stops
    // there, and leaf first gives 32, 31. Without that stop the walk would go round for ever.
    EXPECT_EQ(ProcessSnapshotService::descendantPIDsLeafFirst(30, list), (std::vector<int32_t>{32, 31}));

    auto totals = ProcessSnapshotService::attachSubtreeTotals(list);
    EXPECT_EQ(byPID(totals, 20).childCount, 0);
    EXPECT_EQ(byPID(totals, 20).treeMemoryBytes, 10);
    EXPECT_EQ(byPID(totals, 30).childCount, 2);
    EXPECT_EQ(byPID(totals, 40).childCount, 2);
    // 5 + max + max does not fit in 64 bits, and a signed overflow is undefined in C++. The sum
    // stays at the largest value instead.
    EXPECT_EQ(byPID(totals, 40).treeMemoryBytes, max);
}

// Critical marks follow the executable and the owner the kernel gives, the same in a whole snapshot
// and in the pass an act takes, whose listing reads no owners.
TEST(ProcessSnapshotService, CriticalProcessesByIdentifierExecutableAndOwner) {
    // A listing without owners leaves them 0, as the kernel's reader does.
    struct OwnerlessListing : FakeProcessSource {
        std::optional<std::vector<platform::ProcessTableRow>> readTableWithoutOwners() override {
            auto rows = table;
            for (auto& each : rows ? *rows : std::vector<platform::ProcessTableRow>{}) {
                each.uid = 0;
            }
            return rows;
        }
    };
    const std::uint32_t me = ::getuid();
    // This must be a user different from the one running the test, so if that one happens to be
    // 4242, 4243 is taken.
    const std::uint32_t other = me == 4242 ? 4243 : 4242;
    const std::uint32_t nobody = 65534;
    auto source = std::make_shared<OwnerlessListing>();
    // Several names appear more than once with another owner or another executable, so that the
    // name alone cannot decide. Xorg is there as root's 700 and as 709, run by the test's user
    // from /tmp.
    source->table = std::vector<platform::ProcessTableRow>{
        row(0, 0, 0, "S", "swapper"),          row(1, 0, 0, "Ss", "init"),       row(700, 1, 0, "Ss", "Xorg"),
        row(701, 1, 0, "Ss", "systemd-udevd"), row(702, 1, me, "S", "sd-pam"),   row(703, 1, me, "S", "bash"),
        row(704, 1, other, "S", "pulseaudio"), row(705, 1, me, "S", "systemd"),  row(706, 1, 0, "Ss", "sshd"),
        row(707, 1, me, "S", "gnome-shell"),   row(708, 1, 0, "Ss", "polkitd"),  row(709, 1, me, "S", "Xorg"),
        row(710, 1, nobody, "S", "sshd"),      row(711, 1, nobody, "S", "sshd"), row(712, 1, other, "S", "pipewire"),
        row(713, 1, 0, "S", "systemd-udevd")};
    for (const auto& [pid, owner, name] : std::vector<std::tuple<int32_t, std::uint32_t, const char*>>{
             {714, 33, "dbus-daemon"}, {715, 33, "sshd"}, {716, 0, "sshd"}}) {
        source->table->push_back(row(pid, 1, owner, "S", name));
    }
    // Pids without a path, such as 700 and 704, are judged by task name and owner: root's Xorg is
    // critical, another user's pulseaudio is not.
    source->paths[702] = "/usr/lib/systemd/systemd"; // the user's service manager, renamed in the table
    source->paths[703] = "/usr/bin/bash";
    source->paths[705] = "/home/user/bin/systemd"; // a user's own program that merely carries the name
    source->paths[706] = "/usr/sbin/sshd";
    source->paths[707] = "/usr/bin/gnome-shell";
    source->paths[708] = "/usr/lib/polkit-1/polkitd";
    source->paths[709] = "/tmp/Xorg";
    source->paths[710] = "/usr/bin/python3.11"; // renamed itself after a critical program
    source->paths[711] = "/usr/sbin/sshd";      // the real program, run by nobody
    source->paths[712] = "/usr/bin/pipewire";   // another user's session service
    source->paths[713] = "/usr/bin/udevadm";    // started through its link
    // A service account's program bound over the path in a mount namespace of its own: another file.
    source->paths[714] = "/usr/bin/dbus-daemon";
    source->checked[714] = {"/usr/bin/dbus-daemon", false};
    // First threads ended: no link of the process's own, but its threads run a file of their own, or sshd.
    source->checked[715] = {"/tmp/payload/sshd", true};
    source->checked[716] = {"/usr/sbin/sshd", true};
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>(std::make_shared<FakeProbe>()), source,
                                   std::make_shared<FakeWorkspace>());
    // Pairs show which fact decides. 706 and 711 run the same sshd file, but just the one owned by
    // root counts. 702 and 705 belong to the same user, and the one running
    // /usr/lib/systemd/systemd counts although it is called sd-pam, while the one merely called
    // systemd does not.
    std::map<int32_t, bool> expected{{0, true},    {1, true},    {700, true},  {701, true}, {702, true}, {703, false},
                                     {704, false}, {705, false}, {706, true},  {707, true}, {708, true}, {709, false},
                                     {710, false}, {711, false}, {712, false}, {713, true}};
    expected.insert({{714, false}, {715, false}, {716, true}});
    for (const auto& snapshot : {service.captureSnapshot(95), service.actSnapshot()}) {
        std::map<int32_t, bool> critical;
        for (const auto& process : snapshot.processes) {
            critical[process.pid] = process.isCriticalSystemProcess;
        }
        // Comparing whole maps also fails when a pass leaves out a process or lists an extra one,
        // not just when a mark differs.
        EXPECT_EQ(critical, expected);
    }
}

TEST(ProcessSnapshotService, SnapshotFillsEveryEntryWithItsFallbacks) {
    zorv::testing::TemporaryFolder reports;
    // The report says Crashy with a capital letter while process 107 is crashy, so the later check
    // on 107 also shows that case does not matter when reports are matched.
    zorv::testing::writeFile(reports / "Crashy-2024-05-01-101010.crash", "report");
    const int32_t own = static_cast<int32_t>(::getpid());
    const uint32_t me = static_cast<uint32_t>(::getuid());

    auto source = std::make_shared<FakeProcessSource>();
    // The rows differ in what is known about them, so that each step of a fallback is used
    // somewhere: with and without an application, a path, a task name, usage figures or a known
    // user.
    source->table = std::vector<platform::ProcessTableRow>{
        row(100, 1, me, "S", "editor", 3.0, 4096),
        row(101, 100, me, "S", "helper", 1.0, 8192),
        row(102, 1, me, "S", "tray", 0, 0),
        row(103, 1, me, "S", "hidden-app", 0, 0),
        row(104, 1, me, "T", "paused-app", 0, 0),
        row(2, 0, 0, "I", "kworker/0:1-events", 0, 0),
        row(105, 1, 4242424, "Z", "gone", 0, 12288),
        row(106, 1, me, "U", std::string("caf\xE9"), 0, 0),
        row(107, 1, 0, "S", "crashy", 0, 0),
        row(own, 1, me, "R+", "tests", 0, 0),
        row(108, 1, me, "S", "", 0, 0),
    };
    source->paths = {{100, "/usr/bin/editor"}, {101, "/usr/lib/editor/helper"}, {102, "/usr/bin/tray"},
                     {103, "/usr/bin/hidden"}, {104, "/usr/bin/paused"},        {107, "/usr/sbin/crashy"},
                     {own, "/tmp/tests"}};
    source->tasks = {{100, {50000, 1.5, 0.5, 4}}, {101, {9000, 0.25, 0.25, 0}}, {102, {7000, 0, 0, 2}}};
    // Where both sources have a figure, the usage wins over the task: 100 gets 123456 bytes
    // instead of 50000, and 2.0 + 1.0 = 3 CPU seconds instead of 1.5 + 0.5 = 2. A footprint of 0,
    // as for 101, gives way to the task's 9000 bytes, but its CPU time is still taken from the
    // usage.
    source->usages = {{100, {123456, 2.0, 1.0, 11, 22, 33}}, {101, {0, 0.5, 0.5, 0, 0, 0}}};
    source->progressReadings[106] = {{"U", 1106, 7, 100, 3}}; // the same every time: stuck

    auto workspace = std::make_shared<FakeWorkspace>();
    using platform::ActivationPolicy;
    // The four applications cover the three policies: regular becomes a regular app, accessory a
    // menu bar agent, and prohibited a background daemon, the same kind a process without an
    // application gets. 102 has no name at all, so its name has to come from elsewhere.
    workspace->applications = {
        {100, "Editor", "org.example.Editor.desktop", "/apps/org.example.Editor.desktop", ActivationPolicy::regular},
        {102, std::nullopt, std::nullopt, std::nullopt, ActivationPolicy::accessory},
        {103, "Hidden", std::nullopt, std::nullopt, ActivationPolicy::prohibited},
        {104, "Paused", std::nullopt, std::nullopt, ActivationPolicy::regular},
    };
    auto probe = std::make_shared<FakeProbe>();
    // The second folder does not exist, and the pass has to come through that and still find the
    // report in the first.
    auto detector = std::make_shared<UnresponsiveDetectorService>(
        probe, std::vector<std::filesystem::path>{reports.path(), reports / "missing"});
    ProcessSnapshotService service(detector, source, workspace);

    // The current language is shared by the whole process, so it is put back to English right
    // after the capture, before the checks.
    ZorvLanguage::setCurrent(ZorvLanguage::tr);
    auto snapshot = service.captureSnapshot(95);
    ZorvLanguage::setCurrent(ZorvLanguage::en);
    EXPECT_EQ(workspace->lastLanguage, "tr");

    // Only apps with windows that are neither stopped nor hidden are asked.
    EXPECT_EQ(probe->takeProbed(), (std::set<int32_t>{100, 102}));
    EXPECT_TRUE(snapshot.accessibilityEnabled);
    // One entry for each of the eleven rows: even those with no path, no name or no figures are
    // kept.
    ASSERT_EQ(snapshot.processes.size(), 11u);
    EXPECT_EQ(snapshot.processes[0].pid, 100); // table order

    const auto& editor = byPID(snapshot.processes, 100);
    EXPECT_EQ(editor.name, "Editor");
    EXPECT_EQ(editor.kind, ProcessKind::regularApp);
    EXPECT_EQ(editor.bundleIdentifier, "org.example.Editor.desktop");
    EXPECT_EQ(editor.bundlePath, "/apps/org.example.Editor.desktop");
    EXPECT_EQ(editor.executablePath, "/usr/bin/editor");
    EXPECT_EQ(editor.memoryBytes, 123456); // footprint first
    EXPECT_DOUBLE_EQ(editor.cumulativeCPUSeconds, 3.0);
    EXPECT_EQ(editor.diskReadBytes, 11);
    EXPECT_EQ(editor.diskWriteBytes, 22);
    EXPECT_EQ(editor.energyWakeups, 33u);
    EXPECT_EQ(editor.threadCount, 4);
    EXPECT_EQ(editor.childCount, 1);
    // The tree adds the helper: 3.0 + 1.0 percent, and 123456 + 9000 bytes. The 9000 is the
    // helper's figure after its own fallback, so the totals have to be worked out after the
    // fallbacks.
    EXPECT_DOUBLE_EQ(editor.treeCPUPercent, 4.0);
    EXPECT_EQ(editor.treeMemoryBytes, 123456 + 9000);
    EXPECT_EQ(editor.elapsedText, "00:05");
    EXPECT_EQ(editor.startTime, 1100u);
    EXPECT_TRUE(editor.isOwnedByCurrentUser);
    EXPECT_FALSE(editor.isOwnProcess);

    const auto& helper = byPID(snapshot.processes, 101);
    EXPECT_EQ(helper.name, "helper");
    EXPECT_EQ(helper.kind, ProcessKind::backgroundDaemon);
    EXPECT_FALSE(helper.bundlePath);
    EXPECT_EQ(helper.memoryBytes, 9000); // footprint 0: resident size instead
    EXPECT_DOUBLE_EQ(helper.cumulativeCPUSeconds, 1.0);
    // The task reported 0 threads for this process, and the entry raises that to 1.
    EXPECT_EQ(helper.threadCount, 1); // at least one

    const auto& tray = byPID(snapshot.processes, 102);
    EXPECT_EQ(tray.kind, ProcessKind::menuBarAgent);
    EXPECT_EQ(tray.name, "tray"); // no app name: the file name
    EXPECT_DOUBLE_EQ(tray.cumulativeCPUSeconds, 0);
    EXPECT_EQ(tray.diskReadBytes, 0);

    EXPECT_EQ(byPID(snapshot.processes, 103).kind, ProcessKind::backgroundDaemon);
    EXPECT_EQ(byPID(snapshot.processes, 104).healthState, ProcessHealthState::stopped);
    EXPECT_EQ(byPID(snapshot.processes, 104).healthReason, "Süreç duraklatılmış (SIGSTOP)");

    // A kernel thread has no executable: its task name stands in for path and name.
    const auto& kernel = byPID(snapshot.processes, 2);
    EXPECT_EQ(kernel.executablePath, "kworker/0:1-events");
    EXPECT_EQ(kernel.name, "kworker/0:1-events");
    EXPECT_EQ(kernel.userName, "root");
    EXPECT_EQ(kernel.memoryBytes, 0);
    EXPECT_EQ(kernel.threadCount, 1);

    // Gone before its figures were read: table values, unknown user.
    const auto& gone = byPID(snapshot.processes, 105);
    EXPECT_EQ(gone.memoryBytes, 12288);
    // No account is expected to have this number, so the number itself stands in for the user
    // name.
    EXPECT_EQ(gone.userName, "uid:4242424");
    EXPECT_EQ(gone.healthState, ProcessHealthState::zombie);
    EXPECT_FALSE(gone.isOwnedByCurrentUser);

    const auto& stuck = byPID(snapshot.processes, 106);
    // The single byte E9 is not valid UTF-8 and is replaced by U+FFFD, whose three bytes are EF BF
    // BD.
    EXPECT_EQ(stuck.name, "caf\xEF\xBF\xBD");
    EXPECT_EQ(stuck.healthState, ProcessHealthState::uninterruptible);

    EXPECT_EQ(byPID(snapshot.processes, 107).healthState, ProcessHealthState::recentCrashOrHang);
    EXPECT_EQ(byPID(snapshot.processes, 107).healthReason, "Yakın zamanda çökme veya donma raporu oluştu");
    EXPECT_TRUE(byPID(snapshot.processes, own).isOwnProcess);
    // With neither a task name nor an executable, the pid is the last thing left to make a name
    // from.
    EXPECT_EQ(byPID(snapshot.processes, 108).name, "PID 108");
    EXPECT_EQ(byPID(snapshot.processes, 100).healthState, ProcessHealthState::healthy);
    EXPECT_FALSE(byPID(snapshot.processes, 100).healthReason);

    EXPECT_EQ(snapshot.unresponsiveCount, 0);
    // The suspended process 104 is not counted, although its state is not healthy either; 105, 106
    // and 107 make the three.
    EXPECT_EQ(snapshot.problematicCount, 3); // zombie, uninterruptible, report
    EXPECT_GT(snapshot.totalMemoryBytes, 0);
    EXPECT_LE(snapshot.usedMemoryBytes, snapshot.totalMemoryBytes);

    // The language is looked up once a pass: the next pass follows a change, for names and reasons.
    const auto next = service.captureSnapshot(95);
    EXPECT_EQ(workspace->lastLanguage, "en");
    EXPECT_EQ(byPID(next.processes, 104).healthReason, "Process is suspended (SIGSTOP)");

    // A caller that knows the interface's language gives it, and the settings are not asked.
    platform::host::MemoryFigures memory;
    // The shift gives 1073741824 bytes, or 1 GiB, which still fits in a 32-bit int.
    memory.totalBytes = 1 << 30;
    // The current language is English at this point, so Turkish text in the result can have come
    // just from the argument.
    const auto given = service.captureSnapshot(95, memory, ZorvLanguage::tr);
    EXPECT_EQ(workspace->lastLanguage, "tr");
    EXPECT_EQ(byPID(given.processes, 104).healthReason, "Süreç duraklatılmış (SIGSTOP)");
}

TEST(ProcessSnapshotService, AnUninterruptibleWaitCountsOnlyWhenNothingMovesOverAMoment) {
    const uint32_t me = static_cast<uint32_t>(::getuid());
    auto source = std::make_shared<FakeProcessSource>();
    using Progress = platform::ProcessProgress;
    struct Case {
        const char* what;
        // Successive readings of one process. A list with one entry stands for a process that
        // reads the same each time, and an empty one for a process that is gone.
        std::vector<Progress> readings;
        ProcessHealthState health;
    };
    // One changed field against U, 9, 40, 500, 12 is enough to clear a process: 40 to 41 is CPU
    // time, 500 to 4596 is 4096 bytes of I/O, 12 to 13 is a wake-up, and 9 to 77 is a different
    // process under the same id. Where U has already turned into another letter, the counters do
    // not matter.
    const std::vector<Case> cases = {
        {"nothing moves", {{"U", 9, 40, 500, 12}}, ProcessHealthState::uninterruptible},
        {"CPU time moves", {{"U", 9, 40, 500, 12}, {"U", 9, 41, 500, 12}}, ProcessHealthState::healthy},
        {"I/O moves", {{"U", 9, 40, 500, 12}, {"U", 9, 40, 4596, 12}}, ProcessHealthState::healthy},
        {"it woke up in between", {{"U", 9, 40, 500, 12}, {"U", 9, 40, 500, 13}}, ProcessHealthState::healthy},
        {"the wait is over", {{"U", 9, 40, 500, 12}, {"S", 9, 40, 500, 12}}, ProcessHealthState::healthy},
        {"over at the first reading", {{"R", 9, 40, 500, 12}}, ProcessHealthState::healthy},
        {"another process has the id", {{"U", 9, 40, 500, 12}, {"U", 77, 40, 500, 12}}, ProcessHealthState::healthy},
        {"gone", {}, ProcessHealthState::healthy},
    };
    for (const auto& c : cases) {
        source->table = std::vector<platform::ProcessTableRow>{row(300, 1, me, "U", "dd")};
        source->progressReadings[300] = c.readings;
        // Each case gets a new service, because readings kept from the case before would be
        // compared with this one. The last argument is the pause between the two readings a first
        // pass takes, kept to a millisecond so that the table of cases runs quickly.
        ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>(std::make_shared<FakeProbe>()),
                                       source, std::make_shared<FakeWorkspace>(), std::chrono::milliseconds(1));
        const auto snapshot = service.captureSnapshot(95);
        ASSERT_EQ(snapshot.processes.size(), 1u) << c.what;
        EXPECT_EQ(snapshot.processes[0].healthState, c.health) << c.what;
        EXPECT_EQ(snapshot.processes[0].bsdState, "U") << c.what; // the table's letters are kept
    }

    // Later passes never wait: they compare with the readings of earlier ones.
    {
        source->table = std::vector<platform::ProcessTableRow>{row(302, 1, me, "S", "writer")};
        ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>(std::make_shared<FakeProbe>()),
                                       source, std::make_shared<FakeWorkspace>(), std::chrono::milliseconds(40));
        // Each call is a full pass and moves the service's memory on, so the number and order of
        // these calls matter. at(0) throws on an empty list instead of reading past it.
        auto healthOfWriter = [&] { return service.captureSnapshot(95).processes.at(0).healthState; };
        // This pass uses up the service's first one while nothing is waiting. Without it the next
        // pass would be the first and would take its two readings at once, and the healthy result
        // expected there would not come.
        EXPECT_EQ(healthOfWriter(), ProcessHealthState::healthy);
        source->table = std::vector<platform::ProcessTableRow>{row(302, 1, me, "U", "writer")};
        source->progressReadings[302] = {{"U", 9, 40, 500, 12}};
        EXPECT_EQ(healthOfWriter(), ProcessHealthState::healthy); // only just seen waiting
        // 50 milliseconds is longer than the gap of 40 given to the service, so the reading kept
        // from the pass before is old enough to judge by.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(healthOfWriter(), ProcessHealthState::uninterruptible); // no progress since
        // The fourth field goes from 500 to 900, so the process has moved and the wait starts over
        // from this reading.
        source->progressReadings[302] = {{"U", 9, 40, 900, 12}};
        EXPECT_EQ(healthOfWriter(), ProcessHealthState::healthy); // moved on: judged again from here
    }

    // No process in such a wait: no second reading and no pause, however long the gap.
    source->table = std::vector<platform::ProcessTableRow>{row(301, 1, me, "S", "calm")};
    source->progressReadings.clear();
    // Pausing for the gap would hold this test up for an hour, so the fact that it finishes is the
    // real check.
    ProcessSnapshotService slow(std::make_shared<UnresponsiveDetectorService>(std::make_shared<FakeProbe>()), source,
                                std::make_shared<FakeWorkspace>(), std::chrono::hours(1));
    EXPECT_EQ(slow.captureSnapshot(95).processes.size(), 1u);
}

TEST(ProcessSnapshotService, NamesAreTheTaskNameWidenedWhenTheKernelCutIt) {
    struct Case {
        std::string taskName;
        std::string fileName;
        std::string shown;
    };
    // Widening needs two things: the task name has been cut, and the file name begins with what is
    // left of it. short begins shortcut but is well under 15 bytes, and a-very-long-pro does not
    // begin another-long-program, so both stay as they are. In the last case the replacement
    // character is not in the file name, so it has to be left aside when the beginnings are
    // compared.
    const std::vector<Case> cases = {
        {"job", "dash", "job"},                                             // a script shows the name it was started as
        {"sd-pam", "systemd", "sd-pam"},                                    // a renamed process keeps its own name
        {"a-very-long-pro", "a-very-long-program", "a-very-long-program"},  // the kernel's 15-byte cut
        {"a-very-long-pro", "another-long-program", "a-very-long-pro"},     // a cut of some other name
        {"short", "shortcut", "short"},                                     // shorter than 15: no cut
        {"kworker/0:1-events", "kworker/0:1-events", "kworker/0:1-events"}, // kernel threads
        {"", "editor", "editor"},
        {"çok-uzun-ad-\xEF\xBF\xBD", "çok-uzun-ad-ışık", "çok-uzun-ad-ışık"}, // cut inside a letter
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessSnapshotService::shownProcessName(c.taskName, c.fileName), c.shown) << c.taskName;
    }

    // In a snapshot: the shown name, and targets match the task name too.
    auto source = std::make_shared<FakeProcessSource>();
    const uint32_t me = static_cast<uint32_t>(::getuid());
    source->table = std::vector<platform::ProcessTableRow>{row(400, 1, me, "S", "job"), row(401, 1, me, "S", "Mail")};
    source->paths = {{400, "/usr/bin/dash"}, {401, "/usr/lib/mail/mail-client"}};
    auto workspace = std::make_shared<FakeWorkspace>();
    // The application's name wins over both the task name Mail and the file name mail-client. The
    // task name is kept in its own field, so the process can still be found by it.
    workspace->applications = {{401, "Post", std::nullopt, std::nullopt, platform::ActivationPolicy::regular}};
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>(std::make_shared<FakeProbe>()), source,
                                   workspace);
    const auto snapshot = service.captureSnapshot(95);
    EXPECT_EQ(byPID(snapshot.processes, 400).name, "job");
    EXPECT_EQ(byPID(snapshot.processes, 400).taskName, "job");
    EXPECT_EQ(byPID(snapshot.processes, 401).name, "Post");
    EXPECT_EQ(byPID(snapshot.processes, 401).taskName, "Mail");
}

TEST(ProcessSnapshotService, AnInterpreterIsNamedByItsScriptInTheAppAndTheToolAlike) {
    const uint32_t me = static_cast<uint32_t>(::getuid());
    auto source = std::make_shared<FakeProcessSource>();
    source->table = std::vector<platform::ProcessTableRow>{
        row(600, 1, me, "S", "python3"), // a script with a window matched to the interpreter's entry
        row(601, 1, me, "S", "node"),    // a script without a window
        row(602, 1, me, "S", "python3"), // an app written in Python, with its own entry
        row(603, 1, me, "S", "bash"),    // an interactive shell: no script
        row(604, 1, me, "S", "Mail"),    // no interpreter: its arguments are never read
    };
    source->paths = {{600, "/usr/bin/python3.11"},
                     {601, "/usr/bin/node"},
                     {602, "/usr/bin/python3.11"},
                     {603, "/usr/bin/bash"},
                     {604, "/usr/lib/mail/mail-client"}};
    // Finding the script means stepping over options. -u stands alone, so backup.py after it is
    // the script; --require takes a value, so dotenv/config belongs to it and server.js is the
    // script. A bare bash has nothing to find. The last list holds a .py file on purpose, and must
    // not be looked at because mail-client is no interpreter.
    source->argumentLists = {{600, {"python3", "-u", "/home/me/tools/backup.py", "--daily"}},
                             {601, {"node", "--require", "dotenv/config", "server.js"}},
                             {602, {"/usr/bin/python3", "/usr/bin/meld"}},
                             {603, {"bash"}},
                             {604, {"mail-client", "/tmp/x.py"}}};
    // server.js was given as a relative path, so its full path needs the folder the process works
    // in: /srv/app and server.js make /srv/app/server.js.
    source->workingDirectories = {{601, "/srv/app"}};
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->applications = {{600, "Python (v3.11)", "python3.11.desktop",
                                "/usr/share/applications/python3.11.desktop", platform::ActivationPolicy::regular},
                               {602, "Meld", "org.gnome.Meld.desktop", "/usr/share/applications/org.gnome.Meld.desktop",
                                platform::ActivationPolicy::regular}};
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>(std::make_shared<FakeProbe>()), source,
                                   workspace);
    const auto snapshot = service.captureSnapshot(95);
    const auto& script = byPID(snapshot.processes, 600);
    // The script's file name comes first and the interpreter follows in brackets. Here that is
    // python3, as in the first argument, and not the name of the executable, python3.11. The full
    // path and the --daily after it are left out.
    EXPECT_EQ(script.name, "backup.py (python3)");
    EXPECT_EQ(script.taskName, "python3"); // `kill python3` still reaches it
    EXPECT_EQ(script.kind, ProcessKind::regularApp);
    EXPECT_FALSE(script.bundlePath.has_value()); // the interpreter's entry says nothing of the script
    EXPECT_EQ(byPID(snapshot.processes, 601).name, "server.js (node)");
    EXPECT_EQ(byPID(snapshot.processes, 602).name, "Meld");
    EXPECT_EQ(byPID(snapshot.processes, 602).bundlePath, "/usr/share/applications/org.gnome.Meld.desktop");
    EXPECT_EQ(byPID(snapshot.processes, 603).name, "bash");
    EXPECT_EQ(byPID(snapshot.processes, 604).name, "Mail");
    EXPECT_FALSE(source->argumentsAsked.contains(604));
    // The script itself, which a guard rule for it keeps: a relative one placed in the working folder.
    const std::map<int32_t, std::optional<std::string>> scripts = {{600, "/home/me/tools/backup.py"},
                                                                   {601, "/srv/app/server.js"},
                                                                   {602, "/usr/bin/meld"},
                                                                   {603, std::nullopt},
                                                                   {604, std::nullopt}};
    for (const auto& [pid, path] : scripts) {
        EXPECT_EQ(byPID(snapshot.processes, pid).scriptPath, path) << pid;
    }

    // The tool's listing names them the same way (a service of its own, which has read no script yet).
    source->argumentsAsked.clear();
    ProcessSnapshotService tool(std::make_shared<UnresponsiveDetectorService>(std::make_shared<FakeProbe>()), source,
                                workspace);
    // The listing is compared with the snapshot entry by entry, so a change to the naming in one
    // of the two paths that misses the other fails here.
    const auto listing = tool.usageListing(false);
    for (int32_t pid : {600, 601, 602, 603, 604}) {
        EXPECT_EQ(byPID(listing, pid).name, byPID(snapshot.processes, pid).name) << pid;
        EXPECT_EQ(byPID(listing, pid).scriptPath, scripts.at(pid)) << pid;
    }
    EXPECT_EQ(source->argumentsAsked, (std::set<int32_t>{600, 601, 602, 603}));
}

TEST(ProcessSnapshotService, AScriptIsReadOncePerProcessIdentity) {
    const uint32_t me = static_cast<uint32_t>(::getuid());
    auto source = std::make_shared<FakeProcessSource>();
    source->table = std::vector<platform::ProcessTableRow>{row(700, 1, me, "S", "python3"),
                                                           row(701, 1, me, "S", "perl"), row(702, 1, me, "S", "bash")};
    source->paths = {{700, "/usr/bin/python3.11"}, {701, "/usr/bin/perl"}, {702, "/usr/bin/bash"}};
    source->argumentLists = {
        {700, {"python3", "backup.py"}}, {701, {"perl", "sync.pl"}}, {702, {"bash"}}}; // 702 runs no script
    source->workingDirectories = {{700, "/srv"}, {701, "/srv"}};
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>(std::make_shared<FakeProbe>()), source,
                                   std::make_shared<FakeWorkspace>());
    // The first pass fills the service's memory of scripts. The cases below depend on it, since
    // they check what is not read again.
    ASSERT_EQ(byPID(service.captureSnapshot(95).processes, 700).name, "backup.py (python3)");
    EXPECT_EQ(source->argumentsAsked, (std::set<int32_t>{700, 701, 702}));

    // Each later pass changes one process, or none; only a changed process's arguments are read again.
    struct Case {
        const char* what;
        // A change alters the shared source just before a pass. The names are what that pass
        // should show, and asked holds the pids whose arguments it should have read.
        std::function<void()> change;
        std::set<int32_t> asked;
        std::string name700;
        std::string name701;
    };
    // The cases build on one another and must stay in this order. other.py is put in place by the
    // second case, where it must not show yet, and appears in the third, when the start time of
    // 700 goes from 1700 to 1750. A process counts as the same one while its pid, start time and
    // executable stay the same.
    const std::vector<Case> cases = {
        {"nothing changed, not even for the process without a script",
         [] {},
         {},
         "backup.py (python3)",
         "sync.pl (perl)"},
        {"the arguments changed under the same identity: what was read stays",
         [&] {
             source->argumentLists[700] = {"python3", "other.py"};
         },
         {},
         "backup.py (python3)",
         "sync.pl (perl)"},
        {"id 700 reused by a process that started later",
         [&] { (*source->table)[0].startTime += 50; },
         {700},
         "other.py (python3)",
         "sync.pl (perl)"},
        {"701 replaced its program by another interpreter",
         [&] {
             source->paths[701] = "/usr/bin/perl5.36";
             source->argumentLists[701] = {"perl5.36", "mirror.pl"};
         },
         {701},
         "other.py (python3)",
         "mirror.pl (perl5.36)"},
    };
    for (const auto& each : cases) {
        each.change();
        // Emptied after the change and before the capture, so that the set holds the requests of
        // this pass alone.
        source->argumentsAsked.clear();
        const auto snapshot = service.captureSnapshot(95);
        EXPECT_EQ(source->argumentsAsked, each.asked) << each.what;
        EXPECT_EQ(byPID(snapshot.processes, 700).name, each.name700) << each.what;
        EXPECT_EQ(byPID(snapshot.processes, 701).name, each.name701) << each.what;
        // The expected path is made from the expected name: other.py (python3) is cut at its first
        // space, which leaves other.py and gives /srv/other.py.
        EXPECT_EQ(byPID(snapshot.processes, 700).scriptPath, "/srv/" + each.name700.substr(0, each.name700.find(' ')))
            << each.what;
    }

    // An ended process is forgotten: its id coming back under the same start time is read afresh.
    const auto all = *source->table;
    // The first row is pid 700. The pass that follows is run for its effect alone: it meets a
    // table without 700, and that is what makes the service drop what it knew about it.
    source->table->erase(source->table->begin());
    service.captureSnapshot(95);
    source->table = all;
    source->argumentsAsked.clear();
    service.captureSnapshot(95);
    // 701 and 702 were in the table the whole time and are still remembered, 702 even though what
    // is remembered is that it has no script.
    EXPECT_EQ(source->argumentsAsked, (std::set<int32_t>{700}));
}

TEST(ProcessSnapshotService, HungAppAndRunawayNeedTwoPassesInARow) {
    auto source = std::make_shared<FakeProcessSource>();
    const uint32_t me = static_cast<uint32_t>(::getuid());
    // 99.5 lies above the 95 handed to captureSnapshot, and the probe below reports 300 as hung on
    // both passes. Nothing changes between the passes, so the different results come from the
    // service's memory alone.
    source->table =
        std::vector<platform::ProcessTableRow>{row(300, 1, me, "S", "frozen"), row(301, 1, me, "R", "spinner", 99.5)};
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->applications = {{300, "Frozen", std::nullopt, std::nullopt, platform::ActivationPolicy::regular}};
    auto probe = std::make_shared<FakeProbe>();
    probe->hung = {300};
    // An empty folder takes the place of the machine's own crash reports, which could otherwise
    // add trouble of their own to the counts.
    zorv::testing::TemporaryFolder reports;
    ProcessSnapshotService service(
        std::make_shared<UnresponsiveDetectorService>(probe, std::vector<std::filesystem::path>{reports.path()}),
        source, workspace);

    auto first = service.captureSnapshot(95);
    // One bad answer and one high sample are not enough; both processes still count as healthy.
    EXPECT_EQ(byPID(first.processes, 300).healthState, ProcessHealthState::healthy);
    EXPECT_EQ(byPID(first.processes, 301).healthState, ProcessHealthState::healthy);
    EXPECT_EQ(first.problematicCount, 0);

    auto second = service.captureSnapshot(95);
    EXPECT_EQ(byPID(second.processes, 300).healthState, ProcessHealthState::notResponding);
    EXPECT_EQ(byPID(second.processes, 301).healthState, ProcessHealthState::highLoad);
    // The share of 99.5 is rounded to a whole number for the text, which gives 100.
    EXPECT_EQ(byPID(second.processes, 301).healthReason, "Sustained runaway CPU usage (100%)");
    EXPECT_EQ(second.unresponsiveCount, 1);
    // The hung application is in both counts and the runaway process just in this one, so one
    // unresponsive process goes with two problematic ones.
    EXPECT_EQ(second.problematicCount, 2);
}

TEST(ProcessSnapshotService, ARunawayProcessStaysTroubledUntilClearlyCalmAndItsIdDoesNotPassOn) {
    auto source = std::make_shared<FakeProcessSource>();
    const uint32_t me = static_cast<uint32_t>(::getuid());
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>(std::make_shared<FakeProbe>(),
                                                                                 std::vector<std::filesystem::path>{}),
                                   source, std::make_shared<FakeWorkspace>());
    struct Pass {
        double cpu;
        uint64_t startTime;
        ProcessHealthState expected;
    };
    // 99.5 is a first high sample and 97 the second in a row, which marks the process. 93 is below
    // 95 but not far enough below to clear the mark; 40 is. The new start time in the fifth pass
    // begins the count again, so 99 is healthy there and high load one pass later. Where the calm
    // limit lies between 40 and 93 is left open.
    const std::vector<Pass> passes = {
        {99.5, 1301, ProcessHealthState::healthy}, {97, 1301, ProcessHealthState::highLoad},
        {93, 1301, ProcessHealthState::highLoad},  {98, 1301, ProcessHealthState::highLoad},
        {99, 9999, ProcessHealthState::healthy}, // the id now names a later process
        {99, 9999, ProcessHealthState::highLoad},  {40, 9999, ProcessHealthState::healthy},
    };
    for (size_t index = 0; index < passes.size(); ++index) {
        auto spinner = row(301, 1, me, "R", "spinner", passes[index].cpu);
        // row would give pid 301 the start time 1301 on its own; setting it here lets the same pid
        // name a later process from the fifth pass on.
        spinner.startTime = passes[index].startTime;
        source->table = std::vector<platform::ProcessTableRow>{spinner};
        const auto snapshot = service.captureSnapshot(95);
        EXPECT_EQ(byPID(snapshot.processes, 301).healthState, passes[index].expected) << "pass " << index + 1;
    }
}

TEST(ProcessSnapshotService, UnreadableTableGivesAnEmptyListWithMemoryStillFilled) {
    auto source = std::make_shared<FakeProcessSource>();
    source->table = std::vector<platform::ProcessTableRow>{row(301, 1, 0, "R", "spinner", 99.5)};
    zorv::testing::TemporaryFolder reports;
    auto detector =
        std::make_shared<UnresponsiveDetectorService>(std::make_shared<FakeProbe>(), std::vector{reports.path()});
    ProcessSnapshotService service(detector, source, std::make_shared<FakeWorkspace>());
    // The result is not looked at. The pass leaves one high sample in the service's memory, which
    // the unreadable pass below has to wipe out.
    service.captureSnapshot(95); // one high sample

    // An unset table means that it could not be read at all, which is not the same as a table with
    // no rows. The pass still has to give a usable snapshot and not throw.
    source->table.reset();
    auto snapshot = service.captureSnapshot(95);
    EXPECT_TRUE(snapshot.processes.empty());
    EXPECT_EQ(snapshot.problematicCount, 0);
    EXPECT_GT(snapshot.totalMemoryBytes, 0);
    EXPECT_TRUE(snapshot.accessibilityEnabled);

    // The empty pass cleared the runaway count: the next high sample is a first one again.
    source->table = std::vector<platform::ProcessTableRow>{row(301, 1, 0, "R", "spinner", 99.5)};
    // Had the earlier sample been kept, this one would be the second in a row and the process
    // would be in high load.
    EXPECT_EQ(service.captureSnapshot(95).processes[0].healthState, ProcessHealthState::healthy);
}

TEST(ProcessSnapshotService, NamedProcessesAreNamedAsTheSnapshotNamesThem) {
    const uint32_t me = static_cast<uint32_t>(::getuid());
    auto source = std::make_shared<FakeProcessSource>();
    // Each row takes its name in another way, and the snapshot and the direct request have to
    // agree on all of them, down to 504, where nothing but the pid is left.
    source->table = std::vector<platform::ProcessTableRow>{
        row(500, 1, me, "S", "Mail"),                        // an app's own name
        row(501, 1, me, "S", "tray"),                        // an app without a name
        row(502, 1, 0, "S", "a-very-long-pro"),              // the kernel's cut, widened
        row(503, 1, me, "S", ""),                            // no task name: the file name
        row(504, 1, me, "S", ""),                            // nothing at all
        row(2, 0, 0, "I", "kworker/0:1-events"),             // no executable
        row(1, 0, 0, "S", "systemd"),                        // critical
        row(505, 1, me, "S", std::string("caf\xE9-server")), // repaired text
    };
    source->paths = {{500, "/usr/lib/mail/mail-client"},    {501, "/usr/bin/tray"},
                     {502, "/opt/bin/a-very-long-program"}, {503, "/usr/bin/editor"},
                     {1, "/usr/lib/systemd/systemd"},       {505, "/srv/caf\xE9/server"}};
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->applications = {{500, "Post", "org.example.Post.desktop", "/apps/org.example.Post.desktop",
                                platform::ActivationPolicy::regular},
                               {501, std::nullopt, std::nullopt, std::nullopt, platform::ActivationPolicy::accessory}};
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>(std::make_shared<FakeProbe>()), source,
                                   workspace);
    const auto snapshot = service.captureSnapshot(95);

    // The order is unlike that of the table, to show that the answer follows the request. 9999 is
    // in no row; it is dropped without a placeholder, and since it stands last, the positions of
    // the others still match those in this list.
    const std::vector<int32_t> asked = {505, 2, 500, 501, 502, 503, 504, 1, 9999};
    const auto named = service.namedProcesses(asked);
    ASSERT_EQ(named.size(), asked.size() - 1); // 9999 is not running
    for (size_t index = 0; index < named.size(); ++index) {
        const auto& entry = named[index];
        EXPECT_EQ(entry.pid, asked[index]); // in the order asked
        // The snapshot is the yardstick: whatever it says of a process, the shorter way has to say
        // too.
        const auto& whole = byPID(snapshot.processes, entry.pid);
        EXPECT_EQ(entry.name, whole.name) << entry.pid;
        EXPECT_EQ(entry.taskName, whole.taskName) << entry.pid;
        EXPECT_EQ(entry.executablePath, whole.executablePath) << entry.pid;
        EXPECT_EQ(entry.kind, whole.kind) << entry.pid;
        EXPECT_EQ(entry.bundleIdentifier, whole.bundleIdentifier) << entry.pid;
        EXPECT_EQ(entry.bundlePath, whole.bundlePath) << entry.pid;
        EXPECT_EQ(entry.userName, whole.userName) << entry.pid;
        EXPECT_EQ(entry.uid, whole.uid) << entry.pid;
        EXPECT_EQ(entry.ppid, whole.ppid) << entry.pid;
        EXPECT_EQ(entry.isCriticalSystemProcess, whole.isCriticalSystemProcess) << entry.pid;
    }
    // The positions are those in the list asked for: 2 is pid 500, 4 is 502, 6 is 504 and 7 is pid
    // 1. These fixed values guard against both ways being wrong in the same manner.
    EXPECT_EQ(named[2].name, "Post");
    EXPECT_EQ(named[4].name, "a-very-long-program");
    EXPECT_EQ(named[6].name, "PID 504");
    EXPECT_TRUE(named[7].isCriticalSystemProcess);

    // A listing that shows no users leaves their names out (an entry then shows the id) and nothing else.
    const auto withoutUsers = service.namedProcesses(asked, ProcessSnapshotService::OwnerNames::leftOut);
    ASSERT_EQ(withoutUsers.size(), named.size());
    for (size_t index = 0; index < named.size(); ++index) {
        auto expected = named[index];
        expected.userName = "uid:" + std::to_string(expected.uid);
        // Whole entries are compared after that one field has been changed, so a difference in
        // some other field fails as well.
        EXPECT_EQ(withoutUsers[index], expected) << named[index].pid;
    }
}

TEST(ProcessSnapshotService, ASnapshotWithoutDiskCountersDiffersInThoseAlone) {
    const uint32_t me = static_cast<uint32_t>(::getuid());
    auto source = std::make_shared<FakeProcessSource>();
    source->table = std::vector<platform::ProcessTableRow>{row(100, 1, me, "S", "editor", 3.0, 4096),
                                                           row(101, 100, me, "S", "helper", 1.0, 8192)};
    source->paths = {{100, "/usr/bin/editor"}, {101, "/usr/lib/editor/helper"}};
    source->tasks = {{100, {50000, 1.5, 0.5, 4}}};
    source->usages = {{100, {123456, 2.0, 1.0, 11, 22, 33}}, {101, {0, 0.5, 0.5, 5, 6, 0}}};
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>(std::make_shared<FakeProbe>()), source,
                                   std::make_shared<FakeWorkspace>());
    const auto whole = service.captureSnapshot(95);
    // The second argument leaves the disk counters out. The same service and the same figures are
    // used, so the two snapshots should otherwise agree apart from the CPU shares.
    const auto lean = service.captureSnapshot(95, false);
    ASSERT_EQ(lean.processes.size(), whole.processes.size());
    for (size_t index = 0; index < whole.processes.size(); ++index) {
        auto expected = whole.processes[index];
        // If the full snapshot had no disk figures, setting them to 0 would change nothing and the
        // comparison would prove little. The source gives 11 + 22 = 33 bytes for 100 and 5 + 6 =
        // 11 for 101.
        EXPECT_NE(expected.diskReadBytes + expected.diskWriteBytes, 0) << expected.pid;
        expected.diskReadBytes = 0;
        expected.diskWriteBytes = 0;
        // The CPU shares are copied over before comparing, because they belong to the time between
        // passes; what remains has to be equal field by field.
        auto actual = lean.processes[index];
        actual.cpuPercent = expected.cpuPercent; // a second pass measures CPU over its own interval
        actual.treeCPUPercent = expected.treeCPUPercent;
        EXPECT_EQ(actual, expected) << expected.pid;
    }
}

TEST(ProcessSnapshotService, ATroubledSnapshotReadsInFullOnlyTheTroubledAndWhatRunsBelowThem) {
    const uint32_t me = static_cast<uint32_t>(::getuid());
    // 200 and 300 are zombies, 200 with a child 201 and a grandchild 202 that are healthy, as are 100
    // and its child 101; 400 is named by a crash report through its executable's file name alone.
    for (const bool withReport : {false, true}) {
        SCOPED_TRACE(withReport ? "with a report" : "without reports");
        zorv::testing::TemporaryFolder reports;
        if (withReport) {
            zorv::testing::writeFile(reports / "crashy-2024-05-01-101010.crash", "report");
        }
        // Makes equal but separate sources. A source records which pids it was asked about, and
        // one shared by both services would mix the requests of the whole snapshot into those of
        // the troubled one.
        auto makeSource = [&] {
            auto source = std::make_shared<FakeProcessSource>();
            source->table = std::vector<platform::ProcessTableRow>{
                row(100, 1, me, "S", "editor", 3.0, 4096), row(101, 100, me, "S", "helper", 1.0, 8192),
                row(200, 1, me, "Z", "paused", 0, 4096),   row(201, 200, me, "S", "child", 2.0, 4096),
                row(202, 201, 0, "S", "grandchild", 0, 0), row(300, 100, me, "Z", "gone", 0, 0),
                row(400, 1, me, "S", "worker", 0, 4096)};
            source->paths = {{100, "/usr/bin/editor"}, {101, "/usr/lib/editor/helper"}, {200, "/usr/bin/paused"},
                             {201, "/usr/bin/child"},  {202, "/usr/bin/grandchild"},    {400, "/usr/bin/crashy"}};
            source->tasks = {{100, {50000, 1.5, 0.5, 4}},
                             {101, {9000, 0.25, 0.25, 2}},
                             {200, {7000, 1, 1, 3}},
                             {201, {6000, 0, 0, 1}}};
            source->usages = {{100, {123456, 2.0, 1.0, 11, 22, 33}},
                              {200, {70000, 1, 1, 0, 0, 5}},
                              {201, {60000, 0, 0, 0, 0, 6}},
                              {202, {50000, 0, 0, 0, 0, 7}},
                              {400, {40000, 0, 0, 0, 0, 8}}};
            return source;
        };
        // Each service gets a detector of its own as well, so nothing one pass learned can carry
        // over to the other. Both read the same folder, which holds a report in just one of the
        // two rounds.
        auto detector = [&] {
            return std::make_shared<UnresponsiveDetectorService>(std::make_shared<FakeProbe>(),
                                                                 std::vector<std::filesystem::path>{reports.path()});
        };
        auto wholeSource = makeSource();
        auto troubledSource = makeSource();
        const auto whole = ProcessSnapshotService(detector(), wholeSource, std::make_shared<FakeWorkspace>())
                               .captureSnapshot(95, false);
        const auto troubled = ProcessSnapshotService(detector(), troubledSource, std::make_shared<FakeWorkspace>())
                                  .captureTroubledSnapshot(95);

        // The healthy processes are listed too. The troubled snapshot saves work by reading less
        // about them, not by leaving them out.
        ASSERT_EQ(troubled.processes.size(), whole.processes.size());
        EXPECT_EQ(troubled.problematicCount, whole.problematicCount);
        // Reading goes down from a troubled process and not up: 201 and 202 are included because
        // they run below 200, while 100, the parent of the zombie 300, is not.
        std::set<int32_t> inFull = {200, 201, 202, 300};
        if (withReport) {
            inFull.insert(400);
        }
        for (int32_t pid : inFull) {
            // Whole entries are compared, tree totals included. The total of 200 is right just if
            // 201 and 202 were read in full too, since it adds their footprints: 70000 + 60000 +
            // 50000 = 180000 bytes.
            EXPECT_EQ(byPID(troubled.processes, pid), byPID(whole.processes, pid)) << pid;
        }
        // 400 is called worker and matches the report through its executable, /usr/bin/crashy. So
        // it is healthy in the round without a report and troubled in the other, where it also has
        // to be read in full.
        EXPECT_EQ(byPID(troubled.processes, 400).healthState,
                  withReport ? ProcessHealthState::recentCrashOrHang : ProcessHealthState::healthy);
        // The healthy ones were neither asked for their usage nor, without a report to match, their executable.
        std::set<int32_t> expectedUsages = inFull;
        EXPECT_EQ(troubledSource->usagesAsked, expectedUsages);
        // With a report present, the executables of healthy processes have to be looked up too,
        // because their file names may be what matches it, so the exact set is checked just in the
        // round without one.
        if (!withReport) {
            EXPECT_EQ(troubledSource->pathsAsked, inFull);
        }
        const auto& editor = byPID(troubled.processes, 100);
        // The full snapshot shows 123456 bytes here. The smaller figure shows that this entry was
        // filled from the cheaper task reading, which is also where its four threads come from.
        EXPECT_EQ(editor.memoryBytes, 50000); // the resident size, not the footprint
        EXPECT_EQ(editor.threadCount, 4);
        EXPECT_EQ(editor.healthState, ProcessHealthState::healthy);
    }
}

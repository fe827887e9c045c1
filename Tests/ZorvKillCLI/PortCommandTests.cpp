#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ToolRun.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/PathResolution.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace zorv;
using zorv::testing::runTool;

namespace {

// One holder process started by the test, in a session of its own: a loopback listener (TCP and UDP
// on one port) that also holds a file open (by default one it makes) and works in `workingFolder`
// (by default its own temporary folder).
class Holder {
public:
    explicit Holder(std::optional<std::filesystem::path> held = std::nullopt,
                    std::optional<std::filesystem::path> workingFolder = std::nullopt)
        : held_(held.value_or(folder_ / "data" / "held file.txt")) {
        if (!held) {
            zorv::testing::writeFile(held_, "locked");
        }
        process_ = platform::ChildProcess::spawn({ZORV_PORT_FILE_HOLDER,
                                                  {portFile_.string(), held_.string()},
                                                  workingFolder.value_or(folder_.path()),
                                                  std::nullopt});
        EXPECT_TRUE(zorv::testing::waitUntil([this] { return std::filesystem::exists(portFile_); }));
        port_ = std::stol(platform::files::read(portFile_).value_or("0"));
    }
    std::int32_t pid() const { return process_->pid(); }
    long port() const { return port_; }
    std::filesystem::path held() const { return held_; }
    bool isRunning() const { return !zorv::testing::hasEnded(pid()); }

private:
    zorv::testing::TemporaryFolder folder_;
    std::filesystem::path portFile_ = folder_ / "port";
    std::filesystem::path held_;
    std::shared_ptr<platform::ChildProcess> process_; // killed and reaped when the holder goes
    long port_ = 0;
};

// Runs `script` with `sh -c`, the tool's path as $0 and `arguments` as $1, $2, ….
ZorvProcessResult runShell(const std::string& script, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"-c", script, ZORVKILL_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return ZorvProcessRunner::run("/bin/sh", all, std::nullopt, std::nullopt, true);
}

// The pids of the owners in a `locks --json` reply.
std::set<std::int64_t> ownerPIDs(const ZorvProcessResult& locks) {
    std::set<std::int64_t> pids;
    const json::Json reply = json::parse(locks.stdout).value_or(json::Json::object());
    const json::Json owners = reply.value("owners", json::Json::array());
    EXPECT_FALSE(owners.empty() && reply.empty()) << locks.stdout;
    for (const auto& owner : owners) {
        pids.insert(owner["pid"].get<std::int64_t>());
    }
    return pids;
}

bool lsofAvailable() {
    return std::filesystem::exists("/usr/bin/lsof");
}

} // namespace

TEST(ZorvKillPortCommands, PortsListTheTestsListenerAndFreePortKillsItOnce) {
    if (!lsofAvailable()) {
        GTEST_SKIP() << "lsof is not installed";
    }
    Holder holder;
    ASSERT_GT(holder.port(), 0);
    auto ports = *json::parse(runTool({"ports", "--json"}).stdout);
    int found = 0;
    for (const auto& entry : ports["ports"]) {
        if (entry["pid"] == holder.pid() && entry["port"] == holder.port()) {
            ++found;
        }
    }
    EXPECT_EQ(found, 2) << ports.dump(); // TCP and UDP
    EXPECT_EQ(ports["count"], ports["ports"].size());

    auto freed = runTool({"free-port", std::to_string(holder.port()), "--json"});
    ASSERT_EQ(freed.exitCode, 0) << freed.stdout << freed.stderr;
    auto payload = *json::parse(freed.stdout);
    EXPECT_EQ(payload["killedCount"], 1);
    EXPECT_EQ(payload["messages"].size(), 1u);
    EXPECT_EQ(payload["port"], holder.port());
    auto pid = holder.pid();
    EXPECT_TRUE(zorv::testing::waitUntil([pid] { return zorv::testing::hasEnded(pid); }));
    EXPECT_EQ(KillHistoryAndGuardStore().snapshot().logs.front().action, KillAction::forceKill);

    auto nothing = runTool({"free-port", std::to_string(holder.port())});
    EXPECT_EQ(nothing.exitCode, 0);
    EXPECT_EQ(nothing.stdout, "No process is currently listening on port :" + std::to_string(holder.port()) + ".\n");
}

TEST(ZorvKillPortCommands, LocksFindTheHolderAndUnlockEndsIt) {
    if (!lsofAvailable()) {
        GTEST_SKIP() << "lsof is not installed";
    }
    Holder holder;
    const auto path = holder.held().string();
    auto locks = runTool({"locks", path, "--json"});
    ASSERT_EQ(locks.exitCode, 0);
    auto payload = *json::parse(locks.stdout);
    EXPECT_EQ(payload["path"], path);
    ASSERT_EQ(payload["count"], 1) << locks.stdout;
    EXPECT_EQ(payload["owners"][0]["pid"], holder.pid());
    EXPECT_EQ(payload["summary"], "1 process(es) locking " + path + ".");
    EXPECT_NE(locks.stdout.find("\\/held file.txt"), std::string::npos); // slashes escaped

    auto text = runTool({"locks", path});
    EXPECT_TRUE(text.stdout.starts_with("PID\tFD\tPROCESS\tPATH\n" + std::to_string(holder.pid()) + "\t"));

    auto unlock = runTool({"unlock", path});
    ASSERT_EQ(unlock.exitCode, 0) << unlock.stderr;
    auto pid = holder.pid();
    EXPECT_TRUE(zorv::testing::waitUntil([pid] { return zorv::testing::hasEnded(pid); }));

    auto again = runTool({"unlock", path, "--json"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(*json::parse(again.stdout), json::Json({{"ok", true},
                                                      {"unlockedCount", 0},
                                                      {"summary", "No process is currently locking '" + path + "'."}}));
}

// Every account's home folder in the password database is refused, however the path reaches it; a
// folder inside one is not. The database is a fixture bound over the machine's in a mount namespace of
// the test's own (root only).
TEST(ZorvKillPortCommands, UnlockRefusesEveryAccountsHome) {
    zorv::testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder / "alice" / "docs");
    std::filesystem::create_directories(folder / "other");
    std::filesystem::create_directory_symlink(folder / "alice", folder / "to-alice");
    std::filesystem::create_directory_symlink(folder / "alice" / "docs", folder / "into-docs");
    zorv::testing::writeFile(folder / "carol", "not a folder");
    const auto passwd = folder / "passwd";
    zorv::testing::writeFile(passwd, "root:x:0:0:root:/root:/bin/sh\n"
                                     "alice:x:1001:1001::" +
                                         (folder / "alice").string() +
                                         ":/bin/sh\n"
                                         "bob:x:1002:1002::/nonexistent:/usr/sbin/nologin\n"
                                         "carol:x:1003:1003::" +
                                         (folder / "carol").string() +
                                         ":/bin/sh\n"
                                         "dave:x:1004:1004::/:/bin/sh\n");
    const std::string alice = platform::files::resolvedPath((folder / "alice").string()).value_or("");
    const std::vector<std::pair<std::string, bool>> cases = {
        {(folder / "alice").string(), true},
        {(folder / "alice").string() + "/", true},
        {(folder / "to-alice").string(), true},
        {(folder / "into-docs" / "..").string(), true}, // the folder above the link's target
        {(folder / "other" / ".." / "alice").string(), true},
        {(folder / "alice" / "docs").string(), false},
        {(folder / "carol").string(), false}, // a home that is no folder names nothing to keep
        {(folder / "other").string(), false},
    };
    std::vector<std::string> arguments = {passwd.string()};
    for (const auto& c : cases) {
        arguments.push_back(c.first);
    }
    const std::string script = R"script(unshare -m true 2>/dev/null || exit 77
exec unshare -m sh -c 'mount --bind "$1" /etc/passwd || exit 77
shift
for path in "$@"; do
    echo "== $path"
    "$0" unlock "$path" 2>&1
    echo "status $?"
done' "$0" "$@")script";
    const auto result = runShell(script, arguments);
    if (result.exitCode == 77) {
        GTEST_SKIP() << "no mount namespace of the test's own here";
    }
    for (const auto& [path, refused] : cases) {
        const std::string heading = "== " + path + "\n";
        const auto at = result.stdout.find(heading);
        ASSERT_NE(at, std::string::npos) << path << "\n" << result.stdout << result.stderr;
        const auto from = at + heading.size();
        const auto statusAt = result.stdout.find("status ", from);
        ASSERT_NE(statusAt, std::string::npos) << result.stdout;
        const std::string said = result.stdout.substr(from, statusAt - from);
        if (refused) {
            const std::string reached = path == alice ? "" : " (" + alice + ")";
            EXPECT_TRUE(said.starts_with("Refusing to unlock '" + path + "'" + reached + ": ")) << said;
            EXPECT_TRUE(said.ends_with(". Nothing was signalled.\n")) << said;
            EXPECT_EQ(result.stdout.substr(statusAt, 9), "status 1\n") << path;
        } else {
            EXPECT_EQ(said, "No process is currently locking '" + path + "'.\n") << path;
            EXPECT_EQ(result.stdout.substr(statusAt, 9), "status 0\n") << path;
        }
    }
}

// A path that leads to nothing is an error that says why, for listing and unlocking alike, and the
// lookup of holders does not even start.
TEST(ZorvKillPortCommands, APathThatLeadsToNothingIsAnError) {
    zorv::testing::TemporaryFolder folder;
    zorv::testing::writeFile(folder / "file", "x");
    std::filesystem::create_symlink(folder / "gone", folder / "dangling");
    std::filesystem::create_symlink("loop", folder / "loop");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/no/such/path", "no such file or folder"},
        {(folder / "dangling").string(), "no such file or folder"},
        {(folder / "file" / "inside").string(), "a part of the path is not a folder"},
        {(folder / "loop").string(), "the path goes round in a loop of symbolic links"},
    };
    for (const auto& [path, why] : cases) {
        const auto locks = runTool({"locks", path});
        EXPECT_EQ(locks.exitCode, 1) << path;
        EXPECT_EQ(locks.stdout, "") << path;
        EXPECT_EQ(locks.stderr, "Cannot list the holders of '" + path + "': " + why + ".\n") << path;
        const auto unlock = runTool({"unlock", path});
        EXPECT_EQ(unlock.exitCode, 1) << path;
        EXPECT_EQ(unlock.stderr, "Cannot unlock '" + path + "': " + why + ". Nothing was signalled.\n") << path;
        const auto json = runTool({"unlock", path, "--json"});
        EXPECT_EQ(json.exitCode, 1) << path;
        const auto reply = json::parse(json.stdout).value_or(json::Json::object());
        EXPECT_EQ(reply.value("ok", true), false) << json.stdout;
        EXPECT_EQ(reply.value("error", std::string()),
                  "Cannot unlock '" + path + "': " + why + ". Nothing was signalled.");
        const auto listed = json::parse(runTool({"locks", path, "--json"}).stdout).value_or(json::Json::object());
        EXPECT_EQ(listed.value("ok", true), false) << path;
    }
}

// Holders are found by what they hold, not by the name they reached it by: through a bind mount in a
// mount namespace of their own (which the tool cannot see; root only), and through a second name of
// the same file.
TEST(ZorvKillPortCommands, LocksAndUnlockFindHoldersByDeviceAndInodeWhateverPathTheyTook) {
    zorv::testing::TemporaryFolder folder;
    const auto real = folder / "real";
    const auto elsewhere = folder / "elsewhere";
    std::filesystem::create_directories(real);
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(folder / "mnt");
    zorv::testing::writeFile(real / "held.txt", "held");
    zorv::testing::writeFile(real / "other.txt", "other");
    std::filesystem::create_hard_link(real / "other.txt", elsewhere / "alias.txt");

    // One holder opens real/held.txt as mnt/held.txt, the other works in mnt: both exist as such only
    // in their own mount namespace, where mnt is real bound elsewhere. Each runs in a session of its
    // own, as a program started from another terminal would; the shell ends them once "done" appears.
    const auto pids = folder / "pids";
    const std::string script =
        R"(unshare -m true 2>/dev/null || exit 77
exec unshare -m sh -c 'mount --bind "$0/real" "$0/mnt" || exit 77
(cd / && exec setsid sleep 300 <"$0/mnt/held.txt") & opened=$!
(cd "$0/mnt" && exec setsid sleep 300 </dev/null) & working=$!
echo "$opened $working" >"$0/pids.tmp" && mv "$0/pids.tmp" "$0/pids"
while [ ! -e "$0/done" ]; do sleep 0.05; done
kill $opened $working 2>/dev/null; wait' "$0")";
    auto namespaced = platform::ChildProcess::spawn(
        {"/bin/sh", {"-c", script, folder.path().string()}, std::nullopt, std::nullopt, true});
    struct Done {
        std::filesystem::path flag;
        std::shared_ptr<platform::ChildProcess> shell;
        ~Done() {
            zorv::testing::writeFile(flag, "");
            zorv::testing::waitUntil([this] { return zorv::testing::hasEnded(shell->pid()); });
        }
    } done{folder / "done", namespaced};
    ASSERT_TRUE(zorv::testing::waitUntil(
        [&] { return std::filesystem::exists(pids) || zorv::testing::hasEnded(namespaced->pid()); }));
    if (!std::filesystem::exists(pids)) {
        GTEST_SKIP() << "no mount namespace of the test's own here";
    }
    std::int64_t opened = 0;
    std::int64_t working = 0;
    std::istringstream(platform::files::read(pids).value_or("")) >> opened >> working;
    ASSERT_GT(opened, 0);
    ASSERT_GT(working, 0);
    // The second name is a hard link, opened in the test's own namespace.
    auto aliased =
        platform::ChildProcess::spawn({"/bin/sh",
                                       {"-c", "exec setsid sleep 300 <\"$0\"", (elsewhere / "alias.txt").string()},
                                       std::nullopt,
                                       std::nullopt,
                                       false});
    const std::int64_t alias = aliased->pid();
    for (const auto pid : {opened, working, alias}) {
        ASSERT_TRUE(zorv::testing::waitUntil([pid] { return zorv::testing::taskName(pid) == "sleep"; })) << pid;
    }

    struct Case {
        std::filesystem::path path;
        std::set<std::int64_t> holders;
    };
    const std::vector<Case> cases = {
        {real / "held.txt", {opened}},
        {real / "other.txt", {alias}},
        {elsewhere / "alias.txt", {alias}},
        {real, {opened, working, alias}}, // a file directly in it, a working folder, the other file's second name
        {elsewhere, {alias}},
        {folder / "mnt", {}}, // here it is an empty folder of its own
        {folder / "elsewhere" / ".." / "real" / "held.txt", {opened}},
    };
    for (const auto& c : cases) {
        const auto locks = runTool({"locks", c.path.string(), "--json"});
        EXPECT_EQ(locks.exitCode, 0) << c.path << locks.stderr;
        EXPECT_EQ(ownerPIDs(locks), c.holders) << c.path << "\n" << locks.stdout;
    }
    const auto listed = runTool({"locks", real.string()});
    EXPECT_NE(listed.stdout.find(std::to_string(working) + "\tcwd\tsleep\t"), std::string::npos) << listed.stdout;
    EXPECT_NE(listed.stdout.find(std::to_string(opened) + "\t0r\tsleep\t"), std::string::npos) << listed.stdout;

    const auto unlock = runTool({"unlock", (real / "held.txt").string()});
    EXPECT_EQ(unlock.exitCode, 0) << unlock.stdout << unlock.stderr;
    EXPECT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::hasEnded(opened); }));
    EXPECT_FALSE(zorv::testing::hasEnded(working));
    EXPECT_FALSE(zorv::testing::hasEnded(alias));
    EXPECT_EQ(runTool({"unlock", (real / "other.txt").string()}).exitCode, 0);
    EXPECT_TRUE(zorv::testing::waitUntil([&] { return zorv::testing::hasEnded(alias); }));
}

// The kernel's tables need no lsof: where it is installed, the test hides it from the tool in a mount
// namespace of its own (root only).
TEST(ZorvKillPortCommands, LocksFindTheHolderWhereLsofIsNotInstalled) {
    Holder holder;
    const std::string script = lsofAvailable()
                                   ? "unshare -m true 2>/dev/null || exit 77; "
                                     "exec unshare -m sh -c 'mount --bind /dev/null /usr/bin/lsof || exit 77; "
                                     "exec \"$0\" locks \"$1\" --json' \"$0\" \"$1\""
                                   : "exec \"$0\" locks \"$1\" --json";
    auto locks = runShell(script, {holder.held().string()});
    if (locks.exitCode == 77) {
        GTEST_SKIP() << "no mount namespace of the test's own here";
    }
    ASSERT_EQ(locks.exitCode, 0) << locks.stderr;
    EXPECT_EQ(ownerPIDs(locks), std::set<std::int64_t>{holder.pid()}) << locks.stdout;
}

TEST(ZorvKillPortCommands, UnlockNeverEndsTheToolOrTheProcessThatStartedIt) {
    if (!lsofAvailable()) {
        GTEST_SKIP() << "lsof is not installed";
    }
    // The test program itself holds the file open and is the tool's parent.
    zorv::testing::TemporaryFolder folder;
    auto held = folder / "mine.txt";
    zorv::testing::writeFile(held, "x");
    FILE* open = std::fopen(held.c_str(), "r");
    ASSERT_NE(open, nullptr);
    auto result = runTool({"unlock", held.string()});
    auto json = runTool({"unlock", held.string(), "--json"});
    std::fclose(open);
    EXPECT_EQ(result.exitCode, 0);
    const auto firstLine = "No process outside this command's own session is locking '" + held.string() + "'.\n";
    EXPECT_TRUE(result.stdout.starts_with(firstLine + "Left ")) << result.stdout;
    EXPECT_TRUE(result.stdout.ends_with(" (PID " + std::to_string(::getpid()) +
                                        ") running: it is one of the processes this command was started from.\n"))
        << result.stdout;
    const auto reply = *json::parse(json.stdout);
    EXPECT_EQ(reply["unlockedCount"], 0);
    ASSERT_EQ(reply["spared"].size(), 1u) << json.stdout;
    EXPECT_EQ(reply["spared"][0]["pid"], ::getpid());
    EXPECT_EQ(reply["spared"][0]["reason"], "ancestor");
}

TEST(ZorvKillPortCommands, UnlockFollowsTheLinkBeforeDotDotAndSparesTheBystander) {
    if (!lsofAvailable()) {
        GTEST_SKIP() << "lsof is not installed";
    }
    // "a/s" leads to "real/inner", so "a/s/../target" is "real/target"; "a/target" only looks like it.
    zorv::testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder / "real" / "inner");
    std::filesystem::create_directories(folder / "a");
    zorv::testing::writeFile(folder / "real" / "target", "true");
    zorv::testing::writeFile(folder / "a" / "target", "bystander");
    std::filesystem::create_directory_symlink("../real/inner", folder / "a" / "s");
    Holder trueHolder(folder / "real" / "target");
    Holder bystander(folder / "a" / "target");

    const auto path = (folder / "a" / "s" / ".." / "target").string();
    EXPECT_EQ(ownerPIDs(runTool({"locks", path, "--json"})), std::set<std::int64_t>{trueHolder.pid()});
    auto unlock = runTool({"unlock", path});
    EXPECT_EQ(unlock.exitCode, 0) << unlock.stdout << unlock.stderr;
    EXPECT_TRUE(zorv::testing::waitUntil([&] { return !trueHolder.isRunning(); }));
    EXPECT_TRUE(bystander.isRunning());
}

TEST(ZorvKillPortCommands, UnlockFromInsideTheFolderEndsTheOtherHolderAndNotItsOwnShell) {
    if (!lsofAvailable()) {
        GTEST_SKIP() << "lsof is not installed";
    }
    zorv::testing::TemporaryFolder folder;
    zorv::testing::TemporaryFolder elsewhere;
    zorv::testing::writeFile(elsewhere / "other.txt", "x");
    Holder working(elsewhere / "other.txt", folder.path()); // holds the folder by working in it

    // The shell works there too, and the tool's lister must not read as a holder.
    auto result = runShell("cd \"$1\" && \"$0\" unlock \"$1\"", {folder.path().string()});
    EXPECT_EQ(result.exitCode, 0) << result.stdout << result.stderr;
    EXPECT_TRUE(zorv::testing::waitUntil([&] { return !working.isRunning(); }));
    EXPECT_NE(result.stdout.find("running: it is one of the processes this command was started from."),
              std::string::npos)
        << result.stdout;

    // With nobody else there, it says so and succeeds: its shell, itself and its lister hold nothing.
    auto again = runShell("cd \"$1\" && \"$0\" unlock \"$1\"", {folder.path().string()});
    EXPECT_EQ(again.exitCode, 0) << again.stdout << again.stderr;
    EXPECT_TRUE(again.stdout.starts_with("No process outside this command's own session is locking '" +
                                         folder.path().string() + "'.\n"))
        << again.stdout;
}

TEST(ZorvKillPortCommands, UnlockInsideAPipeEndsNeitherSideOfIt) {
    if (!lsofAvailable()) {
        GTEST_SKIP() << "lsof is not installed";
    }
    // Run as is, and in a session and group of its own (as `sudo` runs a command), while both sides of
    // the pipe stay in the shell's group.
    std::vector<std::string> launchers = {""};
    if (std::filesystem::exists("/usr/bin/setsid")) {
        launchers.push_back("/usr/bin/setsid ");
    }
    for (const auto& launcher : launchers) {
        zorv::testing::TemporaryFolder folder;
        zorv::testing::TemporaryFolder elsewhere;
        zorv::testing::writeFile(elsewhere / "other.txt", "x");
        Holder working(elsewhere / "other.txt", folder.path());
        const auto finished = elsewhere / "finished";

        // Both sides work in the folder: the left one waits until the right one has read everything the
        // tool wrote, so both are there while the tool looks for holders.
        auto result = runShell("cd \"$1\" || exit 9\n"
                               "{ i=0; while [ ! -e \"$2\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done;"
                               " echo left-alive >&2; } | " +
                                   launcher + "\"$0\" unlock . | { cat; touch \"$2\"; echo right-alive >&2; }",
                               {folder.path().string(), finished.string()});
        EXPECT_EQ(result.exitCode, 0) << launcher << result.stdout << result.stderr;
        EXPECT_NE(result.stderr.find("left-alive"), std::string::npos) << launcher << result.stderr;
        EXPECT_NE(result.stderr.find("right-alive"), std::string::npos) << launcher << result.stderr;
        EXPECT_NE(result.stdout.find("running: it shares a process group with this command"), std::string::npos)
            << launcher << result.stdout;
        EXPECT_TRUE(zorv::testing::waitUntil([&] { return !working.isRunning(); })) << launcher;
    }
}

TEST(ZorvKillPortCommands, MereUseIsNoHold) {
    if (!lsofAvailable()) {
        GTEST_SKIP() << "lsof is not installed";
    }
    Holder holder;
    // The holder's root folder is "/", and it maps the C library like every program.
    std::string library;
    std::ifstream maps("/proc/" + std::to_string(holder.pid()) + "/maps");
    for (std::string line; library.empty() && std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
            library = line.substr(slash);
        }
    }
    ASSERT_FALSE(library.empty());
    EXPECT_FALSE(ownerPIDs(runTool({"locks", "/", "--json"})).contains(holder.pid()));
    EXPECT_FALSE(ownerPIDs(runTool({"locks", library, "--json"})).contains(holder.pid()));
    EXPECT_EQ(ownerPIDs(runTool({"locks", holder.held().string(), "--json"})), std::set<std::int64_t>{holder.pid()});

    EXPECT_TRUE(holder.isRunning());
}

// Inside a process namespace of its own (root only), where a fault could end only the test's processes:
// holders in sessions of their own, of /dev/null and working in /tmp and in the root folder, outlive every
// refusal, whichever way the path is spelt; an ordinary folder's holder there is ended, so the tool could
// have reached the others.
TEST(ZorvKillPortCommands, UnlockOfADeviceOrASharedFolderLeavesEveryHolderAlive) {
    zorv::testing::TemporaryFolder folder;
    std::filesystem::create_directory_symlink("/", folder / "root");
    std::filesystem::create_directory_symlink("/tmp", folder / "scratch");
    std::filesystem::create_symlink("/dev/null", folder / "quiet");
    std::filesystem::create_directory(folder / "work");
    const std::string device = "it is a device, which processes all over the system hold open.";
    const std::string kernelView = "it is in /dev, /proc or /sys, the kernel's own views of devices and processes.";
    const std::string shared = "it is a folder the whole system or session shares, and ending everything that uses "
                               "it would take them down.";
    std::vector<std::pair<std::string, std::string>> refusals = {
        {"/dev/null", device},
        {(folder / "quiet").string(), device},
        {"/dev/zero", device},
        {"/proc/self/status", kernelView},
        {"/sys/kernel", kernelView},
        {"/", shared},
        {"/usr", shared},
        {"/etc/", shared},
        {"/lib", shared},
        {"/usr/../var", shared},
        {"/tmp", shared},
        {"/var/../tmp/", shared},
        {"/var/tmp", shared},
        {"/dev/shm", shared},
        {"/home", shared},
        {platform::paths::home().string(), shared},
        {(folder / "root").string(), shared},
        {(folder / "scratch").string(), shared},
        {(folder / "scratch" / "..").string(), shared}, // the root: ".." after the link
    };
    // The folders of data the machine's services and users share, where this machine has them.
    std::filesystem::create_directory_symlink("/var/log", folder / "logs");
    for (const std::string& path : std::vector<std::string>{
             "/var/log", "/var/lib/../cache", "/var/lib", "/opt", "/srv/", "/mnt", "/media", "/run/user",
             (folder / "logs").string(), (folder / "logs" / ".." / "spool").string()}) {
        if (platform::files::resolvedPath(path)) {
            refusals.emplace_back(path, shared);
        }
    }
    std::vector<std::string> arguments = {(folder / "work").string()};
    for (const auto& refusal : refusals) {
        arguments.push_back(refusal.first);
    }
    // $1 is the ordinary folder, unlocked last; each attempt prints "== <path>", what the tool wrote
    // to either stream, and "status <exit status>".
    const std::string script = R"script(unshare -p -f --mount-proc true 2>/dev/null || exit 77
exec unshare -p -f --mount-proc sh -c '
tool=$0 work=$1
shift
setsid sleep 300 </dev/null >/dev/null 2>&1 & device=$!
(cd /tmp && exec setsid sleep 300 </dev/null >/dev/null 2>&1) & scratch=$!
(cd / && exec setsid sleep 300 </dev/null >/dev/null 2>&1) & root=$!
(cd "$work" && exec setsid sleep 300 </dev/null >/dev/null 2>&1) & ordinary=$!
sleep 0.5
for path in "$@"; do
    echo "== $path"
    "$tool" unlock "$path" 2>&1
    echo "status $?"
done
echo "json $("$tool" unlock / --json)"
alive=0
for pid in $device $scratch $root; do kill -0 $pid 2>/dev/null && alive=$((alive + 1)); done
echo "alive $alive"
"$tool" unlock "$work" >/dev/null 2>&1; echo "ordinary status $?"
i=0; while kill -0 $ordinary 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
kill -0 $ordinary 2>/dev/null || echo "ordinary ended"
' "$0" "$@")script";
    auto result = runShell(script, arguments);
    if (result.exitCode == 77) {
        GTEST_SKIP() << "no process namespace of the test's own here";
    }
    for (const auto& [path, reason] : refusals) {
        const std::string heading = "== " + path + "\n";
        const auto at = result.stdout.find(heading);
        ASSERT_NE(at, std::string::npos) << path << "\n" << result.stdout << result.stderr;
        const auto from = at + heading.size();
        const auto statusAt = result.stdout.find("status ", from);
        ASSERT_NE(statusAt, std::string::npos) << result.stdout;
        const std::string said = result.stdout.substr(from, statusAt - from);
        EXPECT_TRUE(said.starts_with("Refusing to unlock '" + path + "'")) << said;
        EXPECT_TRUE(said.ends_with(": " + reason + " Nothing was signalled.\n")) << said;
        EXPECT_EQ(result.stdout.substr(statusAt, 9), "status 1\n") << path;
    }
    EXPECT_NE(result.stdout.find("json {\"error\":\"Refusing to unlock '\\/'"), std::string::npos) << result.stdout;
    EXPECT_NE(result.stdout.find("\"ok\":false"), std::string::npos) << result.stdout;
    EXPECT_NE(result.stdout.find("alive 3\n"), std::string::npos) << result.stdout << result.stderr;
    EXPECT_NE(result.stdout.find("ordinary status 0\nordinary ended\n"), std::string::npos)
        << result.stdout << result.stderr;
}

// As another account (root hands the tool to "nobody"), the test's listener is another user's socket:
// listed without an owner, and free-port says who may free it.
TEST(ZorvKillPortCommands, AnotherUsersListenerIsListedAndFreePortSaysToUseSudo) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only an administrator can run the tool as another account";
    }
    Holder holder;
    ASSERT_GT(holder.port(), 0);
    const std::string asNobody = "exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$0\" \"$@\"";
    auto ports = runShell(asNobody, {"ports", "--json"});
    ASSERT_EQ(ports.exitCode, 0) << ports.stderr;
    int found = 0;
    const auto reply = json::parse(ports.stdout).value_or(json::Json::object());
    for (const auto& entry : reply.value("ports", json::Json::array())) {
        if (entry["port"] == holder.port()) {
            ++found;
            EXPECT_TRUE(entry["pid"].is_null()) << entry.dump();
            EXPECT_EQ(entry["process"], "another user");
        }
    }
    EXPECT_EQ(found, 2) << ports.stdout; // TCP and UDP
    auto text = runShell(asNobody, {"ports"});
    EXPECT_NE(text.stdout.find(":" + std::to_string(holder.port()) + "\tTCP\t-\tanother user\t"), std::string::npos)
        << text.stdout;

    auto freePort = runShell(asNobody, {"free-port", std::to_string(holder.port())});
    EXPECT_EQ(freePort.exitCode, 1);
    EXPECT_EQ(freePort.stdout, "");
    // (A warning about the test's state folder, closed to that account, may follow.)
    EXPECT_TRUE(freePort.stderr.starts_with("Port :" + std::to_string(holder.port()) +
                                            " is held by another user's process, which this user can neither see "
                                            "nor end. Run the command again with sudo to free it.\n"))
        << freePort.stderr;
    EXPECT_TRUE(holder.isRunning());
}

// In a process namespace of its own (root only), whose first shell's group and session lie outside it
// (both read 0 there): a holder the shell started inherited that group, which the tool shares, and is
// left running; a holder put into the namespace from outside, in a session of its own out there, reads
// 0 too but shares nothing with the tool, and is ended.
TEST(ZorvKillPortCommands, UnlockInAProcessNamespaceTellsAnOutsideGroupFromItsOwn) {
    zorv::testing::TemporaryFolder folder;
    const auto held = folder / "held.txt";
    zorv::testing::writeFile(held, "held");
    const std::string script = R"script(unshare -p -f --mount-proc true 2>/dev/null || exit 77
command -v nsenter >/dev/null 2>&1 || exit 77
file=$1 dir=$2
unshare -p -f --mount-proc sh -c '
tool=$0 file=$1 dir=$2
sleep 300 <"$file" & mate=$!
while [ ! -e "$dir/outsider" ]; do sleep 0.05; done
echo "json $("$tool" unlock "$file" --json)"
kill -0 $mate 2>/dev/null && echo "mate alive"
touch "$dir/ran"
while [ ! -e "$dir/checked" ]; do sleep 0.05; done
' "$0" "$file" "$dir" & ns=$!
first=
i=0; while [ -z "$first" ] && [ $i -lt 200 ]; do read -r first rest </proc/$ns/task/$ns/children; sleep 0.05; i=$((i + 1)); done
setsid nsenter -t "$first" -p sleep 300 <"$file" & entered=$!
outsider=
i=0; while [ -z "$outsider" ] && [ $i -lt 200 ]; do read -r outsider rest </proc/$entered/task/$entered/children; sleep 0.05; i=$((i + 1)); done
i=0; while [ "$(cat "/proc/$outsider/comm" 2>/dev/null)" != sleep ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
touch "$dir/outsider"
i=0; while [ ! -e "$dir/ran" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i + 1)); done
i=0; while kill -0 $outsider 2>/dev/null && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
kill -0 $outsider 2>/dev/null || echo "outsider ended"
touch "$dir/checked"
kill $entered 2>/dev/null
wait
)script";
    auto result = runShell(script, {held.string(), folder.path().string()});
    if (result.exitCode == 77) {
        GTEST_SKIP() << "no process namespace of the test's own here";
    }
    EXPECT_NE(result.stdout.find("\"unlockedCount\":1"), std::string::npos) << result.stdout << result.stderr;
    EXPECT_NE(result.stdout.find("\"reason\":\"processGroup\""), std::string::npos) << result.stdout;
    EXPECT_NE(result.stdout.find("mate alive\n"), std::string::npos) << result.stdout;
    EXPECT_NE(result.stdout.find("outsider ended\n"), std::string::npos) << result.stdout << result.stderr;
}

// Short of descriptors, the tool cannot read the socket tables or look at every process's descriptors:
// it says so and fails rather than report that nothing listens while the test's listener does.
TEST(ZorvKillPortCommands, ShortOfDescriptorsPortsSaysItCouldNotLook) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizers need descriptors this test takes away";
#endif
#endif
    Holder holder;
    ASSERT_GT(holder.port(), 0);
    for (const char* limit : {"4", "5", "6", "7"}) {
        for (const bool json : {false, true}) {
            const auto run =
                runShell(std::string("ulimit -n ") + limit + " && exec \"$0\" ports" + (json ? " --json" : ""), {});
            EXPECT_EQ(run.exitCode, 1) << limit << ' ' << run.stdout << run.stderr;
            EXPECT_NE((run.stdout + run.stderr).find("could not read the process table: too many open files"),
                      std::string::npos)
                << limit << ": " << run.stdout << run.stderr;
            EXPECT_EQ(run.stdout.find("No listening ports found."), std::string::npos) << limit;
            if (json) {
                const auto reply = json::parse(run.stdout).value_or(json::Json::object());
                EXPECT_EQ(reply.value("ok", true), false) << limit << ": " << run.stdout;
            }
        }
    }
    EXPECT_TRUE(holder.isRunning());
}

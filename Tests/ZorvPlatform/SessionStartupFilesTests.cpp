/*
 * Feeds unit files, systemctl listings and crontabs to their parsers, as fixtures read through
 * session() or as literals written in place. The listing and crontab tests compare whole results,
 * so an extra entry fails as well as a missing one. Malformed text is expected to yield less, not
 * to raise an error.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/linux/SessionStartupFiles.hpp"

#include <gtest/gtest.h>

using namespace zorv::platform::sessionstartup;
using zorv::testing::fixture;

namespace {

std::string session(const std::string& name) {
    return fixture("StartupItems/session/" + name);
}

} // namespace

TEST(SessionStartupFiles, UnitFiles) {
    auto backup = parseUnitFile(session("backup.service"));
    EXPECT_EQ(backup.description, "Nightly backup of the home folder");
    EXPECT_EQ(backup.command,
              (std::vector<std::string>{"/opt/backup/bin/backup", "--quiet", "--target", "%h/Backups"}));
    EXPECT_TRUE(backup.restarts);
    EXPECT_TRUE(backup.installable);
    auto notes = parseUnitFile(session("notes.service"));
    EXPECT_EQ(notes.description, std::nullopt);
    EXPECT_EQ(notes.command, (std::vector<std::string>{"/usr/bin/notes-daemon", "notes-daemon", "--serve"}));
    EXPECT_FALSE(notes.restarts);
    auto onDemand = parseUnitFile(session("static.service"));
    EXPECT_FALSE(onDemand.installable);
    // Invalid UTF-8, an unclosed section header and a key without a value leave a default
    // UnitFile.
    EXPECT_EQ(parseUnitFile("\xff\xfe garbage\n[Service\nExecStart"), UnitFile{});
}

TEST(SessionStartupFiles, SystemctlOutput) {
    EXPECT_EQ(parseSystemctlUnitFiles(session("systemctl-user-unit-files.txt")),
              (std::map<std::string, std::string>{{"audio.service", "enabled"},
                                                  {"backup.service", "disabled"},
                                                  {"notes.service", "enabled"},
                                                  {"static.service", "static"}}));
    EXPECT_EQ(parseSystemctlShow(session("systemctl-show.txt")),
              (std::map<std::string, std::int32_t>{{"audio.service", 2201}, {"sshd.service", 733}}));
    // MainPID may precede its Id: 5 goes to a.service. b.service must not inherit it, and is left
    // out because x is no number.
    EXPECT_EQ(parseSystemctlShow("MainPID=5\nId=a.service\nId=b.service\nMainPID=x\n"),
              (std::map<std::string, std::int32_t>{{"a.service", 5}}));
    EXPECT_TRUE(parseSystemctlUnitFiles("\n0 unit files listed.\n").empty());
}

TEST(SessionStartupFiles, RebootLinesOfCrontabs) {
    const std::string user = "# @reboot /opt/commented\n@reboot /opt/sync --now\n@rebooted /opt/not-a-schedule\n"
                             "*/5 * * * * /opt/often\n  @reboot\t/opt/indented\n@reboot\n\n@reboot   \n";
    EXPECT_EQ(parseRebootJobs(user, false),
              (std::vector<RebootJob>{{"", {"/opt/sync", "--now"}, 2}, {"", {"/opt/indented"}, 5}}));
    const std::string system = "SHELL=/bin/sh\n@reboot root /usr/sbin/warm -q\r\n@reboot nobody\n";
    // With true, the word after @reboot is the account, so "@reboot nobody" has no command left
    // and gives no job.
    EXPECT_EQ(parseRebootJobs(system, true), (std::vector<RebootJob>{{"root", {"/usr/sbin/warm", "-q"}, 2}}));
    EXPECT_TRUE(parseRebootJobs("", true).empty());
}

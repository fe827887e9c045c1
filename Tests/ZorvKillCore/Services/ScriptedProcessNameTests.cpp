/*
 * Checks two lookups on a process's command line: whether a file name belongs to a script
 * interpreter, and which label a whole list of arguments gets. Both tests walk a table of inputs
 * and start no process. A label reads "script (interpreter)", with the folders dropped from both
 * halves, and is absent when the arguments name no script or module.
 */
#include "ZorvKillCore/Services/ScriptedProcessName.hpp"

#include <gtest/gtest.h>

using namespace zorv;

TEST(ScriptedProcessName, InterpretersAreKnownByTheirFileNameWithOrWithoutAVersion) {
    for (const char* name : {"python3", "python3.11", "python", "pypy3", "perl", "perl5.36.0", "node", "nodejs", "bash",
                             "sh", "dash", "zsh", "ruby3.1", "php8.2", "lua5.4", "tclsh8.6", "gjs"}) {
        EXPECT_TRUE(ScriptedProcessName::isInterpreter(name)) << name;
    }
    // Near misses: a known name must not match as a mere prefix, so "python3-config" and "nodemon"
    // are refused, as is the dash in front of a login shell's "-bash".
    for (const char* name :
         {"", "shutdown", "python3-config", "php-fpm8.2", "nodemon", "bashbug", "mail-client", "-bash", "sshd"}) {
        EXPECT_FALSE(ScriptedProcessName::isInterpreter(name)) << name;
    }
}

TEST(ScriptedProcessName, TheScriptNamesTheProcessWithTheInterpreterBesideIt) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> name;
    };
    // Options that take a value must use it up: "-W ignore" and "-o pipefail" are skipped as
    // pairs, and the script is what follows. One letter can differ by interpreter: "-e" brings
    // inline code for perl and node, so there is no name, but is a plain switch for bash, where
    // "./deploy.sh" is the script.
    const std::vector<Case> cases = {
        {{"python3", "script.py"}, "script.py (python3)"},
        {{"/usr/bin/python3.11", "-u", "-W", "ignore", "/srv/jobs/sync.py", "--all"}, "sync.py (python3.11)"},
        {{"python3", "-m", "http.server", "8000"}, "http.server (python3)"},
        {{"python3", "-mvenv", "env"}, "venv (python3)"},
        {{"python3", "-c", "print(1)"}, std::nullopt},
        {{"python3"}, std::nullopt},
        {{"python3", "-"}, std::nullopt},
        {{"python3", "-i"}, std::nullopt},
        {{"perl", "-w", "-Ilib", "tools/report.pl"}, "report.pl (perl)"},
        {{"perl", "-e", "print 1"}, std::nullopt},
        {{"node", "--require", "dotenv/config", "dist/server.js"}, "server.js (node)"},
        {{"node", "-e", "1"}, std::nullopt},
        {{"/bin/bash", "-e", "./deploy.sh", "prod"}, "deploy.sh (bash)"},
        {{"bash", "-o", "pipefail", "run.sh"}, "run.sh (bash)"},
        {{"sh", "-c", "sleep 10"}, std::nullopt},
        {{"bash", "--", "odd-name.sh"}, "odd-name.sh (bash)"},
        {{"-bash"}, std::nullopt}, // a login shell
        {{"ruby", "-I", "lib", "bin/server"}, "server (ruby)"},
        {{"mail-client", "/tmp/x.py"}, std::nullopt}, // no interpreter
        {{"python3", "/srv/jobs/"}, "jobs (python3)"},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Serves only the failure message, to tell which row of the table broke.
        std::string shown;
        for (const auto& argument : c.arguments) {
            shown += argument + " ";
        }
        EXPECT_EQ(ScriptedProcessName::name(c.arguments), c.name) << shown;
    }
}

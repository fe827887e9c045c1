#include "ScriptLines.hpp"
#include "Support/TestEnvironment.hpp"
#include "ToolRun.hpp"
#include "ZorvPlatform/PathResolution.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zorv;
using zorv::testing::inPrivateProcessNamespace;

namespace {

// Shell lines: `runs` (see `processWaitLines`), and a holder in a session of its own (the tool spares its
// own session), working in $1.
const std::string holderLines = zorv::testing::processWaitLines + R"sh(holder() { (cd "$1" && exec setsid sleep 300) & }
)sh";

// The home folder the password database gives root, when it is a folder; else the test's own home.
std::string anAccountsHome() {
    const passwd* root = ::getpwuid(0);
    std::error_code error;
    if (root != nullptr && root->pw_dir != nullptr && std::string(root->pw_dir) != "/" &&
        std::filesystem::is_directory(root->pw_dir, error)) {
        return root->pw_dir;
    }
    return platform::files::resolvedPath(zorv::testing::isolatedHome().string()).value_or("");
}

} // namespace

// While a helper keeps exchanging the file with a link to a shared item, root's unlock of the file
// never ends a holder of that item: whatever the name leads to when the tool opens it is what it
// checks and looks for. The holders of `/` (working there) and of /dev/null (reading it) stand in
// sessions of their own, as other users' programs would.
TEST(ZorvKillUnlockIdentity, AFileSwappedWithALinkToASharedItemNeverEndsThatItemsHolders) {
    struct Form {
        const char* target;
        const char* holder; // shell lines starting the holder, its id in $h
    };
    const std::vector<Form> forms = {
        {"/", "holder /; h=$!"},
        {"/dev/null", "(exec setsid sleep 300 </dev/null) & h=$!"},
    };
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // Each run is several times slower under the sanitizers, which look at memory, not at the race.
    constexpr int runs = 40;
#else
    constexpr int runs = 200;
#endif
#else
    constexpr int runs = 200;
#endif
    for (const auto& form : forms) {
        zorv::testing::TemporaryFolder folder;
        const auto script = holderLines + R"sh(d="$2"; : > "$d/file"; ln -s "$3" "$d/link"
)sh" + form.holder + R"sh(
"$4" "$d/file" "$d/link" & swapper=$!
i=0; refused=0; none=0
while [ $i -lt "$5" ]; do
  out=$("$1" unlock "$d/file" 2>&1)
  case "$out" in
    "Refusing to unlock"*) refused=$((refused+1)) ;;
    "No process is currently locking"*) none=$((none+1)) ;;
    *) echo "said: $out" ;;
  esac
  i=$((i+1))
done
runs $swapper && echo swapper-ran
kill $swapper
if runs $h; then echo holder-alive; else echo holder-ended; fi
echo "refused $refused none $none"
)sh";
        const auto run = inPrivateProcessNamespace(
            script, {ZORVKILL_BINARY, folder.path().string(), form.target, ZORV_PATH_SWAPPER, std::to_string(runs)});
        if (!run) {
            GTEST_SKIP() << "no process and mount namespace of the test's own here";
        }
        EXPECT_NE(run->stdout.find("swapper-ran\nholder-alive\n"), std::string::npos) << form.target << "\n"
                                                                                      << run->stdout << run->stderr;
        EXPECT_EQ(run->stdout.find("said: "), std::string::npos) << form.target << "\n" << run->stdout;
        // Both answers came up: the tool did meet the file and the link.
        EXPECT_EQ(run->stdout.find("refused 0 "), std::string::npos) << form.target << "\n" << run->stdout;
        EXPECT_EQ(run->stdout.find(" none 0\n"), std::string::npos) << form.target << "\n" << run->stdout;
    }
}

// A bind mount of a shared folder is that folder: unlocking the alias is refused, and the processes
// working in the real folder go on.
TEST(ZorvKillUnlockIdentity, ABindMountOfASharedFolderIsRefusedLikeTheFolder) {
    zorv::testing::TemporaryFolder folder;
    const std::vector<std::string> shared = {anAccountsHome(), "/var/log", "/"};
    const std::string script = holderLines + R"sh(tool="$1"; d="$2"; shift 2; n=0
for f in "$@"; do
  n=$((n+1)); mkdir "$d/alias$n"
  mount --bind "$f" "$d/alias$n" || { echo no-bind; exit 0; }
  holder "$f"; h=$!
  "$tool" unlock "$d/alias$n" 2>&1
  echo "== $f status $?"
  if runs $h; then echo "== $f holder alive"; else echo "== $f holder ended"; fi
  kill $h; umount "$d/alias$n"
done
)sh";
    const auto root = platform::files::resolvedPath(folder.path().string()).value_or("");
    std::vector<std::string> arguments = {ZORVKILL_BINARY, root};
    arguments.insert(arguments.end(), shared.begin(), shared.end());
    const auto run = inPrivateProcessNamespace(script, arguments);
    if (!run || run->stdout.find("no-bind") != std::string::npos) {
        GTEST_SKIP() << "no process and mount namespace of the test's own here";
    }
    const auto alias = root + "/alias";
    for (std::size_t index = 0; index < shared.size(); ++index) {
        const auto name = alias + std::to_string(index + 1);
        EXPECT_NE(run->stdout.find("Refusing to unlock '" + name + "': "), std::string::npos)
            << shared[index] << "\n"
            << run->stdout << run->stderr;
        EXPECT_NE(run->stdout.find("== " + shared[index] + " status 1\n== " + shared[index] + " holder alive\n"),
                  std::string::npos)
            << shared[index] << "\n"
            << run->stdout;
    }
}

#include "ZorvKillCore/Services/AccountNames.hpp"

#include <gtest/gtest.h>
#include <map>

using namespace zorv;

namespace {

// An account database whose answers and clock the test sets, counting the lookups made of it.
struct Accounts {
    std::map<std::uint32_t, std::string> names;
    std::map<std::uint32_t, int> lookups;
    std::chrono::steady_clock::time_point now{};

    // The returned cache calls back through this, so the Accounts object must outlive it and stay
    // in place.
    AccountNames cache(std::chrono::seconds lifetime = std::chrono::seconds(60)) {
        return AccountNames(
            [this](std::uint32_t uid) -> std::optional<std::string> {
                ++lookups[uid];
                auto found = names.find(uid);
                return found != names.end() ? std::optional(found->second) : std::nullopt;
            },
            [this] { return now; }, lifetime);
    }
};

} // namespace

TEST(AccountNames, ANameIsLookedUpOncePerLifetime) {
    Accounts accounts;
    accounts.names = {{0, "root"}, {1000, "deniz"}};
    auto names = accounts.cache();
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(names.nameOf(0), "root");
        EXPECT_EQ(names.nameOf(1000), "deniz");
        // The three passes fall at 0, 2 and 4 seconds, all inside the 60-second lifetime. The
        // later step brings the clock to 66 seconds, past it.
        accounts.now += std::chrono::seconds(2);
    }
    EXPECT_EQ(accounts.lookups, (std::map<std::uint32_t, int>{{0, 1}, {1000, 1}}));

    // Once the lifetime is over the database is asked again, and a renamed account shows its new name.
    accounts.names[1000] = "deniz.k";
    accounts.now += std::chrono::seconds(60);
    EXPECT_EQ(names.nameOf(1000), "deniz.k");
    EXPECT_EQ(accounts.lookups[1000], 2);
}

TEST(AccountNames, IdsWithoutANameShowTheirNumberAndAreNotAskedForAtEveryPass) {
    Accounts accounts;
    accounts.names = {{1001, ""}, {1002, std::string("ay\xFF", 3)}};
    auto names = accounts.cache();
    struct Case {
        std::uint32_t uid;
        std::string shown;
    };
    for (int pass = 0; pass < 2; ++pass) {
        // Id 0 is shown as root although the database has no such entry. A missing or empty name
        // gives the number, and an invalid byte becomes U+FFFD.
        for (const auto& c :
             {Case{0, "root"}, Case{4242, "uid:4242"}, Case{1001, "uid:1001"}, Case{1002, "ay\xEF\xBF\xBD"}}) {
            EXPECT_EQ(names.nameOf(c.uid), c.shown) << c.uid;
        }
    }
    // Failed lookups are remembered too, so the second pass asks nothing.
    EXPECT_EQ(accounts.lookups, (std::map<std::uint32_t, int>{{0, 1}, {1001, 1}, {1002, 1}, {4242, 1}}));
}

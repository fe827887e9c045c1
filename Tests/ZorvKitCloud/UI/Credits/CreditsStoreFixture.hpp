#pragma once

#include "Support/TestEnvironment.hpp"
#include "ZorvKit/System/ZorvHTTPSession.hpp"
#include "ZorvKitCloud/UI/Credits/CreditsFixtureExecutor.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"
#include "ZorvPlatform/Defaults.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zorv::testing {

// A credits gateway inside the process: every request is answered from the replies set for
// "METHOD /path" (404 otherwise) and recorded. Nothing leaves the process.
class FakeGatewaySession : public ZorvHTTPSession {
public:
    ZorvHTTPResponse send(const ZorvHTTPRequest& request) override {
        std::lock_guard lock(mutex_);
        const auto path = request.url.substr(request.url.find('/', std::string("https://").size()));
        sent_.push_back(request.method + " " + path);
        bodies_.push_back(request.body);
        auto found = replies_.find(request.method + " " + path);
        if (found == replies_.end()) {
            return {404, "{}"};
        }
        return {found->second.first, found->second.second};
    }
    void reply(const std::string& route, long status, std::string body) {
        std::lock_guard lock(mutex_);
        replies_[route] = {status, std::move(body)};
    }
    std::vector<std::string> sent() {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    std::vector<std::string> bodies() {
        std::lock_guard lock(mutex_);
        return bodies_;
    }

private:
    std::mutex mutex_; // guards everything below
    std::map<std::string, std::pair<long, std::string>> replies_;
    std::vector<std::string> sent_;
    std::vector<std::string> bodies_;
};

// A real credits store over the fake gateway, on a manual executor run by the test (which is the GUI
// thread), with its account file in a temporary folder.
struct CreditsStoreFixture {
    TemporaryFolder folder;
    platform::Defaults defaults{folder / "defaults.json"};
    FakeGatewaySession gateway;
    std::vector<std::string> opened;
    std::shared_ptr<ZorvCreditsAccountManager> manager = std::make_shared<ZorvCreditsAccountManager>(
        folder / "account", std::nullopt, std::string("https://gateway.test"), gateway,
        [this](const ZorvURL& url) { opened.push_back(url.string()); }, defaults);
    std::shared_ptr<CreditsFixtureExecutor> executor = std::make_shared<CreditsFixtureExecutor>();
    std::shared_ptr<ZorvCreditsAccountStore> store = ZorvCreditsAccountStore::create(manager, executor, "ZorvKill");

    CreditsStoreFixture() { gateway.reply("GET /v1/ai/models", 200, R"({"providers": [], "aliases": []})"); }

    // Signs in with a saved token and loads this profile.
    void signIn(const ZorvCreditAccountProfile& profile) {
        nlohmann::json body = profile;
        gateway.reply("GET /v1/me", 200, body.dump());
        manager->saveToken("vtk_fixture");
        store->refresh();
        executor->runUntilIdle();
    }

    static ZorvCreditAccountProfile profile(std::int64_t availableMicros, std::int64_t unitMicros = 1'000'000) {
        ZorvCreditAccountProfile p = ZorvCreditAccountProfile::empty();
        p.email = "ada@example.com";
        p.availableMicros = availableMicros;
        p.balanceMicros = availableMicros;
        p.creditUnitMicros = unitMicros;
        return p;
    }
};

} // namespace zorv::testing

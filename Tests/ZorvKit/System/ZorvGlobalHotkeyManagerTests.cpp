/*
 * Checks how hot keys are registered, how a press becomes an action, and how both end. FakeHotKeys
 * stands in for the system: press runs the installed handlers, and what the manager queues waits
 * in tasks until runTasks. A press travels from the handler to a queued task and only then to the
 * action, so tests can unregister a key or destroy the manager in between.
 */
#include "ZorvKit/Support/FakeHotKeys.hpp"
#include "ZorvKit/System/ZorvGlobalHotkeyManager.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <gtest/gtest.h>
#include <unordered_set>

using namespace zorv;
using platform::HotKeyEventStatus;
using platform::HotKeyIdentity;
using zorv::testing::FakeHotKeys;

namespace {

// The manager registers its keys under this signature, and a press carrying another one is treated
// as someone else's.
constexpr std::uint32_t zorv4cc = 0x5A4F5256; // "ZORV"
const ZorvHotkeyDescriptor optionCommandK{40, ZorvHotkeyDescriptor::cmdOptionFlag};
const ZorvHotkeyDescriptor optionCommandX{7, ZorvHotkeyDescriptor::cmdOptionFlag};

struct ManagerTest : ::testing::Test {
    // Each test gets its own fake. Holding it here keeps it alive after a manager is destroyed, so
    // its state can still be examined.
    std::shared_ptr<FakeHotKeys> keys = std::make_shared<FakeHotKeys>();
};

} // namespace

TEST(ZorvHotkeyDescriptor, CodesAsAJSONObjectWithTwoRequiredCounts) {
    EXPECT_EQ(ZorvHotkeyDescriptor::cmdShiftFlag, 256u + 512u);
    EXPECT_EQ(ZorvHotkeyDescriptor::cmdOptionFlag, 256u + 2048u);
    EXPECT_EQ(json::encode(nlohmann::json(optionCommandK)), R"({"carbonModifiers":2304,"keyCode":40})");
    EXPECT_EQ(json::decode<ZorvHotkeyDescriptor>(std::string_view(R"({"keyCode":7,"carbonModifiers":768})")),
              (ZorvHotkeyDescriptor{7, 768}));
    // Refused in turn: a missing count, a negative one, a fraction, text, and 4294967296, which is
    // 2^32 and one more than 32 bits can hold.
    for (const char* bad :
         {R"({"keyCode":7})", R"({"keyCode":-1,"carbonModifiers":0})", R"({"keyCode":7,"carbonModifiers":2.5})",
          R"({"keyCode":"7","carbonModifiers":0})", R"({"keyCode":4294967296,"carbonModifiers":0})"}) {
        EXPECT_FALSE(json::decode<ZorvHotkeyDescriptor>(std::string_view(bad))) << bad;
    }
    // {40, 2304} equals optionCommandK, while the swapped pair is a different key, so four entries
    // leave three.
    std::unordered_set<ZorvHotkeyDescriptor> set{optionCommandK, optionCommandX, {40, 2304}, {2304, 40}};
    EXPECT_EQ(set.size(), 3u);
}

TEST_F(ManagerTest, IdentifiersCountUpAndARefusedKeyUsesItsNumber) {
    keys->refusedKeyCodes = {12};
    ZorvGlobalHotkeyManager manager(keys);
    EXPECT_EQ(manager.registerHotkey(optionCommandK, [] {}), 1u);
    // The refused key returns nothing but still uses up number 2, so the next one gets 3.
    EXPECT_EQ(manager.registerHotkey({12, 2304}, [] {}), std::nullopt);
    EXPECT_EQ(manager.registerHotkey(optionCommandX, [] {}), 3u);

    ASSERT_EQ(keys->registered.size(), 2u);
    const auto& first = keys->registered.begin()->second;
    EXPECT_EQ(first.keyCode, 40u);
    EXPECT_EQ(first.modifiers, 2304u);
    EXPECT_EQ(first.identity, (HotKeyIdentity{zorv4cc, 1}));
    EXPECT_EQ(std::prev(keys->registered.end())->second.identity, (HotKeyIdentity{zorv4cc, 3}));
}

TEST_F(ManagerTest, ActionRunsAsALaterMainLoopTaskNotInsideTheHandler) {
    ZorvGlobalHotkeyManager manager(keys);
    int kPresses = 0, xPresses = 0;
    manager.registerHotkey(optionCommandK, [&] { ++kPresses; });
    manager.registerHotkey(optionCommandX, [&] { ++xPresses; });

    // The second registration has id 2. The press is reported as handled before its action has
    // run.
    EXPECT_EQ(keys->press(HotKeyIdentity{zorv4cc, 2}), HotKeyEventStatus::handled);
    EXPECT_EQ(xPresses, 0);
    keys->runTasks();
    EXPECT_EQ(xPresses, 1);
    EXPECT_EQ(kPresses, 0);
}

TEST_F(ManagerTest, PressesOfOtherOwnersArePassedOnAndUnknownIdsSwallowed) {
    // An older handler of the same process sees what the manager passes on.
    std::vector<std::optional<HotKeyIdentity>> seenByOther;
    // Installed before the manager, so it receives only what the manager's newer handler lets
    // through.
    keys->installHandler([&](const auto& pressed) {
        seenByOther.push_back(pressed);
        return HotKeyEventStatus::handled;
    });
    ZorvGlobalHotkeyManager manager(keys);
    int presses = 0;
    manager.registerHotkey(optionCommandK, [&] { ++presses; });

    const HotKeyIdentity foreign{0x41424344, 1};
    keys->press(foreign);
    keys->press(std::nullopt);
    EXPECT_EQ(seenByOther, (std::vector<std::optional<HotKeyIdentity>>{foreign, std::nullopt}));
    EXPECT_TRUE(keys->tasks.empty());

    seenByOther.clear();
    // The signature is the manager's own, so the press is consumed even though no key has id 99.
    EXPECT_EQ(keys->press(HotKeyIdentity{zorv4cc, 99}), HotKeyEventStatus::handled);
    keys->runTasks();
    EXPECT_TRUE(seenByOther.empty());
    EXPECT_EQ(presses, 0);
}

TEST_F(ManagerTest, UnregisterReleasesOnceAndAPendingPressFindsNothing) {
    ZorvGlobalHotkeyManager manager(keys);
    int presses = 0;
    const auto id = manager.registerHotkey(optionCommandK, [&] { ++presses; });
    ASSERT_TRUE(id);
    // Taken now, because unregistering removes the entry it is read from.
    const auto reference = keys->registered.begin()->first;

    manager.unregister(42); // never returned
    EXPECT_TRUE(keys->unregistered.empty());

    // Pressed before the key is released, so a task is already queued. It must look the id up
    // again when it runs, or the action would still fire.
    keys->press(HotKeyIdentity{zorv4cc, *id});
    manager.unregister(*id);
    manager.unregister(*id);
    EXPECT_EQ(keys->unregistered, std::vector<platform::HotKeys::Reference>{reference});
    keys->runTasks();
    EXPECT_EQ(presses, 0);
}

TEST_F(ManagerTest, UnregisterAllKeepsCountingAndTheManagerCleansUpWhenItGoes) {
    int presses = 0;
    {
        ZorvGlobalHotkeyManager manager(keys);
        manager.registerHotkey(optionCommandK, [&] { ++presses; });
        manager.registerHotkey(optionCommandX, [&] { ++presses; });
        manager.unregisterAll();
        EXPECT_TRUE(keys->registered.empty());
        // Numbers are not reused after unregisterAll, so a late press of an old key cannot trigger
        // a newer one.
        EXPECT_EQ(manager.registerHotkey(optionCommandK, [&] { ++presses; }), 3u);
        // Queued while the manager lives but run after it is destroyed, so the task must not
        // depend on the manager still existing.
        keys->press(HotKeyIdentity{zorv4cc, 3});
        EXPECT_EQ(keys->handlers.size(), 1u);
    }
    // The manager is gone: its hot keys and handler are removed, and the queued press does nothing.
    EXPECT_TRUE(keys->registered.empty());
    EXPECT_TRUE(keys->handlers.empty());
    keys->runTasks();
    EXPECT_EQ(presses, 0);
}

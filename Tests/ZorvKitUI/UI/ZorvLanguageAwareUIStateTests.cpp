#include "Support/QtTestApplication.hpp"
#include "ZorvKit/UI/ZorvLanguageAwareUIState.hpp"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <thread>

using namespace zorv;

TEST(ZorvLanguageAwareUIState, CountsEveryAnnouncementOnALaterTurn) {
    zorv::testing::qtTestApplication();
    ZorvLanguageAwareUIState state;
    int changes = 0;
    QObject::connect(&state, &ZorvLanguageAwareUIState::changed, [&] { ++changes; });
    QCoreApplication::processEvents();
    EXPECT_EQ(state.languageRevision(), 0);

    postLanguageDidChange(ZorvLanguage::tr);
    EXPECT_EQ(state.languageRevision(), 0) << "bumped inside the posting call";
    // The same language again counts too; so does one posted from another thread.
    postLanguageDidChange(ZorvLanguage::tr);
    std::thread([] { postLanguageDidChange(ZorvLanguage::en); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(state.languageRevision(), 3);
    EXPECT_EQ(changes, 3);
}

// A bump queued for a state that is gone finds nothing (the sanitizer build would see a stale
// access); a state that lives on still counts both.
TEST(ZorvLanguageAwareUIState, AnAnnouncementAfterDestructionChangesNothing) {
    zorv::testing::qtTestApplication();
    ZorvLanguageAwareUIState survivor;
    auto state = std::make_unique<ZorvLanguageAwareUIState>();
    postLanguageDidChange(ZorvLanguage::tr);
    state.reset();
    postLanguageDidChange(ZorvLanguage::en);
    QCoreApplication::processEvents();
    EXPECT_EQ(survivor.languageRevision(), 2);
}

/*
 * Exercises the state behind the feedback form without opening a window. Clipboard images come
 * from functions the tests pass in, and picked files from a temporary folder, so each limit can be
 * met on purpose. Submitting takes the state from composing to uploading, then back to composing
 * on a failure or on to done with a receipt, from where another message can be started.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/System/ZorvFeedbackService.hpp"
#include "ZorvKit/UI/ZorvFeedbackSheetState.hpp"

#include <gtest/gtest.h>

using namespace zorv;

namespace {

// The content is only filler of the wanted size, and the random id lets one screenshot be removed
// by its id.
ZorvFeedbackScreenshot shot(std::size_t bytes) {
    return {ZorvUUID::random(), "clipboard-1.png", "image/png", std::string(bytes, 'x')};
}

} // namespace

TEST(ZorvFeedbackSheetState, StartsComposingAFeatureWish) {
    ZorvFeedbackSheetState state;
    EXPECT_EQ(state.kind, ZorvFeedbackKind::feature);
    EXPECT_EQ(state.phase(), ZorvFeedbackSheetState::Phase::composing);
    EXPECT_TRUE(state.screenshots.empty());
    EXPECT_FALSE(state.errorMessage || state.statusHint || state.receipt);
}

TEST(ZorvFeedbackSheetState, PasteRespectsTheLimitsAndSetsTheHint) {
    ZorvFeedbackSheetState state;
    int reads = 0;
    // The comma operator counts the call and then yields the value on its right, here an empty
    // optional for a clipboard without an image. That case sets the hint and is no error.
    state.pasteFromClipboard([&] { return ++reads, std::optional<ZorvFeedbackScreenshot>{}; }, ZorvLanguage::en);
    EXPECT_EQ(state.statusHint,
              "No image found on the clipboard right now. Take a screenshot first, then click Paste.");
    EXPECT_FALSE(state.errorMessage);

    // One byte over the limit is enough: the image is refused with an error and not stored.
    state.pasteFromClipboard([&] { return ++reads, std::optional(shot(ZorvFeedbackService::maxScreenshotBytes + 1)); },
                             ZorvLanguage::en);
    EXPECT_TRUE(state.errorMessage);
    EXPECT_TRUE(state.screenshots.empty());
    EXPECT_EQ(state.statusHint->substr(0, 8), "No image"); // the hint stays as it was

    // A successful paste clears the error left by the refusal, and its hint follows the language
    // passed in.
    state.pasteFromClipboard([&] { return ++reads, std::optional(shot(10)); }, ZorvLanguage::tr);
    EXPECT_EQ(state.statusHint, "Panodaki ekran görüntüsü eklendi.");
    EXPECT_FALSE(state.errorMessage);
    state.removeScreenshot(state.screenshots[0].id);
    EXPECT_TRUE(state.screenshots.empty());
    EXPECT_EQ(state.statusHint, "Panodaki ekran görüntüsü eklendi.");

    // Filled directly, past the checks of the paste, to reach the limit of five.
    for (int i = 0; i < 5; ++i) {
        state.screenshots.push_back(shot(1));
    }
    // Three pastes have read the clipboard so far, and the count must still be 3 after the next
    // one.
    const int before = reads;
    state.pasteFromClipboard([&] { return ++reads, std::optional(shot(1)); }, ZorvLanguage::en);
    EXPECT_EQ(reads, before); // the clipboard is not read at the limit
    EXPECT_TRUE(state.errorMessage);
}

TEST(ZorvFeedbackSheetState, PickedFilesAreCheckedOneByOne) {
    zorv::testing::TemporaryFolder folder;
    // The upper-case ending checks that the type is found whatever the case of the letters.
    zorv::testing::writeFile(folder / "a.JPEG", "jpegdata");
    zorv::testing::writeFile(folder / "empty.png", "");
    zorv::testing::writeFile(folder / "huge.png", std::string(ZorvFeedbackService::maxScreenshotBytes + 1, 'x'));
    zorv::testing::writeFile(folder / "b.webp", "webp");
    zorv::testing::writeFile(folder / "c.bmp", "bmp");
    zorv::testing::writeFile(folder / "d.gif", "gif");

    ZorvFeedbackSheetState state;
    state.screenshots.push_back(shot(1));
    state.addPickedFiles(
        {folder / "a.JPEG", folder / "missing.png", folder / "empty.png", folder / "huge.png", folder / "b.webp"});
    // One was there already, and of the five paths only a.JPEG and b.webp are taken: 1 + 2 = 3. A
    // bad file does not stop those after it.
    ASSERT_EQ(state.screenshots.size(), 3u);
    EXPECT_EQ(state.screenshots[1].mimeType, "image/jpeg");
    EXPECT_EQ(state.screenshots[1].filename, "a.JPEG");
    EXPECT_EQ(state.screenshots[2].mimeType, "image/webp");
    EXPECT_TRUE(state.errorMessage); // the size refusal stays after a later good file

    state.addPickedFiles({folder / "c.bmp", folder / "d.gif", folder / "b.webp"});
    // 3 + 2 = 5: the .bmp goes in as image/png, the .gif under its own type, and b.webp would be
    // the sixth.
    ASSERT_EQ(state.screenshots.size(), 5u);
    EXPECT_EQ(state.screenshots[3].mimeType, "image/png");
    EXPECT_EQ(state.screenshots[4].mimeType, "image/gif");
    EXPECT_TRUE(state.errorMessage); // the third file met the limit
}

TEST(ZorvFeedbackSheetState, SubmitSnapshotsTheFormAndSendAnotherKeepsTheContact) {
    ZorvFeedbackSheetState state;
    state.kind = ZorvFeedbackKind::bug;
    state.email = "me@example.org";
    state.senderName = "Ada";
    state.subject = "Crash";
    state.message = "It crashes on start";
    state.statusHint = "hint";
    // The returned form is a copy, so what is typed during the upload changes the state but not
    // what is sent.
    const auto sent = state.beginSubmit();
    EXPECT_EQ(state.phase(), ZorvFeedbackSheetState::Phase::uploading);
    state.message = "edited while sending";
    EXPECT_EQ(sent.message, "It crashes on start");

    // A failure brings the form back with the later edit, not with the text that was sent.
    state.failSubmit("refused");
    EXPECT_EQ(state.phase(), ZorvFeedbackSheetState::Phase::composing);
    EXPECT_EQ(state.errorMessage, "refused");
    EXPECT_EQ(state.message, "edited while sending");

    // A new attempt clears the error of the last one before its own outcome is known.
    state.beginSubmit();
    EXPECT_FALSE(state.errorMessage);
    state.finishSubmit({"REF-1", 0, "Thanks"});
    EXPECT_EQ(state.phase(), ZorvFeedbackSheetState::Phase::done);
    // The kind, the contact and the hint carry over, while the subject, the message and the
    // screenshots start empty.
    state.sendAnother();
    EXPECT_EQ(state.phase(), ZorvFeedbackSheetState::Phase::composing);
    EXPECT_EQ(state.kind, ZorvFeedbackKind::bug);
    EXPECT_EQ(state.email, "me@example.org");
    EXPECT_EQ(state.senderName, "Ada");
    EXPECT_EQ(state.statusHint, "hint");
    EXPECT_TRUE(state.subject.empty() && state.message.empty() && state.screenshots.empty());
}

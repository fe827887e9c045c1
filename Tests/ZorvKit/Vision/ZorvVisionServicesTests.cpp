/*
 * Exercises text recognition, feature prints and alignment on images drawn in memory with OpenCV,
 * so no picture files are needed. Helpers build a repeatable texture, shift it by a known amount
 * and pack a matrix as a grey image; the tests then compare the results with what was drawn. The
 * fallback order of recognition is checked through a scripted recogniser that records its calls,
 * while the other recognition tests pass none and leave the choice to the service.
 */
#include "ZorvKit/Vision/ZorvVisionServices.hpp"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

using namespace zorv;

namespace {

ZorvImage imageOf(const cv::Mat& gray) {
    // A matrix with gaps between its rows is cloned first, since the range from datastart to
    // dataend would carry the gaps along as pixels.
    cv::Mat packed = gray.isContinuous() ? gray : gray.clone();
    return ZorvImage::make(packed.cols, packed.rows, ZorvImage::PixelFormat::gray8,
                           std::vector<std::uint8_t>(packed.datastart, packed.dataend));
}

// A picture with structure at every scale, the same on every run.
cv::Mat texture(int width, int height, int seed) {
    cv::Mat image(height, width, CV_8UC1);
    cv::RNG random(static_cast<std::uint64_t>(seed));
    random.fill(image, cv::RNG::UNIFORM, 0, 256);
    // Blurring turns single-pixel noise into softer grain, which a resize or small shift changes
    // less. The discs add larger shapes, with radii from 5 to 29, as the upper bound of uniform is
    // exclusive.
    cv::GaussianBlur(image, image, cv::Size(5, 5), 1.5);
    for (int index = 0; index < 12; ++index) {
        cv::Point centre(random.uniform(0, width), random.uniform(0, height));
        cv::circle(image, centre, random.uniform(5, 30), cv::Scalar(random.uniform(0, 256)), cv::FILLED);
    }
    return image;
}

cv::Mat shifted(const cv::Mat& image, int right, int down) {
    cv::Mat moved;
    // Maps x to x + right and y to y + down, so positive values move the content right and down.
    // The wrapping border loses no pixels: at width 160 and right = 2, column 159 reappears at
    // column 1.
    cv::Mat transform = (cv::Mat_<double>(2, 3) << 1, 0, right, 0, 1, down);
    cv::warpAffine(image, moved, transform, image.size(), cv::INTER_NEAREST, cv::BORDER_WRAP);
    return moved;
}

// A recogniser whose passes fail or succeed as a test scripts them, recording each call.
class ScriptedRecognizer : public ZorvTextRecognizer {
public:
    // A call past the end of this list succeeds.
    std::vector<bool> failures; // by call, in order
    std::vector<std::pair<Level, bool>> calls;

    ZorvOCRResult recognize(const ZorvImage&, const std::vector<std::string>&, Level level, bool cpuOnly) override {
        const auto index = calls.size();
        calls.emplace_back(level, cpuOnly);
        // The call is recorded before the throw, so failed passes count too. Its index becomes the
        // error code or the result text, which tells a test which pass it got.
        if (index < failures.size() && failures[index]) {
            throw ZorvVisionError("scripted", static_cast<int>(index), "pass " + std::to_string(index) + " failed");
        }
        return {{{"pass " + std::to_string(index), {}, 1.0f}}};
    }
};

} // namespace

TEST(ZorvOCRResult, FullTextJoinsLinesWithLineFeeds) {
    EXPECT_EQ(ZorvOCRResult{}.fullText(), "");
    EXPECT_EQ((ZorvOCRResult{{{"A", {}, 1}, {"B", {}, 1}, {"C", {}, 1}}}).fullText(), "A\nB\nC");
    // An empty first line still gets its separator, so joining must go by position and not by
    // whether any text has been gathered yet.
    EXPECT_EQ((ZorvOCRResult{{{"", {}, 1}, {"B", {}, 1}}}).fullText(), "\nB");
}

TEST(ZorvVisionServices, RecognitionFallsBackToTheProcessorThenToTheFastLevel) {
    using Level = ZorvTextRecognizer::Level;
    const auto image = imageOf(cv::Mat(4, 4, CV_8UC1, cv::Scalar(255)));
    struct Case {
        std::vector<bool> failures;
        bool accurate;
        std::vector<std::pair<Level, bool>> calls;
        std::string result; // empty: the last error is thrown
    };
    // Failures {true, true, false} make passes 0 and 1 throw and pass 2 answer: accurate, accurate
    // on the processor, then fast on the processor. A request that is not accurate starts at the
    // fast level.
    const Case cases[] = {
        {{false}, true, {{Level::accurate, false}}, "pass 0"},
        {{false}, false, {{Level::fast, false}}, "pass 0"},
        {{true, false}, true, {{Level::accurate, false}, {Level::accurate, true}}, "pass 1"},
        {{true, true, false}, true, {{Level::accurate, false}, {Level::accurate, true}, {Level::fast, true}}, "pass 2"},
        {{true, true, true}, true, {{Level::accurate, false}, {Level::accurate, true}, {Level::fast, true}}, ""},
    };
    for (const auto& entry : cases) {
        ScriptedRecognizer recognizer;
        recognizer.failures = entry.failures;
        if (entry.result.empty()) {
            try {
                ZorvVisionServices::recognizeText(image, {"en-US"}, entry.accurate, recognizer);
                ADD_FAILURE() << "no error after three failed passes";
            } catch (const ZorvVisionError& error) {
                EXPECT_EQ(error.code(), 2); // the last pass's error, unchanged
            }
        } else {
            EXPECT_EQ(ZorvVisionServices::recognizeText(image, {"en-US"}, entry.accurate, recognizer).fullText(),
                      entry.result);
        }
        // Compared after a thrown error as well, so a missing or an extra pass shows up either
        // way.
        EXPECT_EQ(recognizer.calls, entry.calls);
    }
}

TEST(ZorvVisionServices, MapsLanguageTagsToTesseractModels) {
    // Letter case and the choice of hyphen or underscore make no difference, as "TR" and "de_DE"
    // show. Chinese goes by script or region, with plain "zh" taken as simplified. An unknown or
    // empty language gives no model.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"en-US", "eng"},       {"en", "eng"},
        {"tr-TR", "tur"},       {"TR", "tur"},
        {"pt-BR", "por"},       {"de_DE", "deu"},
        {"zh-Hans", "chi_sim"}, {"zh-Hant", "chi_tra"},
        {"zh-TW", "chi_tra"},   {"zh-Hant-HK", "chi_tra"},
        {"zh", "chi_sim"},      {"ja-JP", "jpn"},
        {"xx", std::nullopt},   {"", std::nullopt},
        {"-en", std::nullopt},
    };
    for (const auto& [tag, model] : cases) {
        EXPECT_EQ(ZorvTextRecognizer::tesseractLanguage(tag), model) << tag;
    }
}

TEST(ZorvVisionServices, ReadsARenderedLineOfText) {
    const std::string line = "KILL 42 FROZEN APPS";
    cv::Mat canvas(120, 720, CV_8UC1, cv::Scalar(255));
    int baseline = 0;
    // Measured with the same font, scale and thickness as the drawing below; otherwise the
    // expected box would not fit the drawn text.
    const auto size = cv::getTextSize(line, cv::FONT_HERSHEY_DUPLEX, 1.4, 2, &baseline);
    const cv::Point origin(40, 75); // the text's baseline, from the top
    cv::putText(canvas, line, origin, cv::FONT_HERSHEY_DUPLEX, 1.4, cv::Scalar(0), 2, cv::LINE_AA);

    auto result = ZorvVisionServices::recognizeText(imageOf(canvas), {"en-US"}, true);

    ASSERT_EQ(result.lines.size(), 1u) << result.fullText();
    const auto& found = result.lines.front();
    EXPECT_EQ(found.text, line);
    EXPECT_GT(found.confidence, 0.5f);
    EXPECT_LE(found.confidence, 1.0f);
    // Where the text was drawn, normalised with the origin at the lower left.
    const double bottom = (canvas.rows - origin.y) / double(canvas.rows);
    // Rows count downward but the box counts upward, hence the subtraction: with 120 rows and the
    // baseline at 75, bottom is 45 / 120 = 0.375, and top adds the text height.
    const double top = (canvas.rows - origin.y + size.height) / double(canvas.rows);
    EXPECT_NEAR(found.boundingBox.x, origin.x / double(canvas.cols), 0.03);
    EXPECT_NEAR(found.boundingBox.width, size.width / double(canvas.cols), 0.05);
    EXPECT_NEAR(found.boundingBox.y, bottom, 0.06);
    EXPECT_NEAR(found.boundingBox.y + found.boundingBox.height, top, 0.06);
}

TEST(ZorvVisionServices, AnImageWithoutTextHasNoLines) {
    cv::Mat blank(80, 200, CV_8UC1, cv::Scalar(255));
    // An empty language list must be accepted here, not refused as an unknown language is.
    auto result = ZorvVisionServices::recognizeText(imageOf(blank), {}, false);
    EXPECT_TRUE(result.lines.empty());
    EXPECT_EQ(result.fullText(), "");
}

TEST(ZorvVisionServices, RecognitionRefusesUnknownLanguagesAndBrokenImages) {
    cv::Mat blank(20, 20, CV_8UC1, cv::Scalar(255));
    // One known tag does not rescue the call: the unknown second one makes it throw.
    EXPECT_THROW(ZorvVisionServices::recognizeText(imageOf(blank), {"en", "xx-YY"}, true), ZorvVisionError);
    auto broken = imageOf(blank);
    // Leaves 10 bytes where a 20 by 20 grey image needs 400, while its width and height still
    // claim the full size.
    broken.pixels.resize(10);
    EXPECT_THROW(ZorvVisionServices::recognizeText(broken, {"en"}, true), ZorvVisionError);
}

TEST(ZorvVisionServices, FeaturePrintsOfSimilarImagesLieCloserThanOfDifferentOnes) {
    const cv::Mat picture = texture(160, 120, 1);
    cv::Mat brighter, larger, moved;
    // The -1 keeps the 8-bit depth, so adding 25 saturates at 255 instead of wrapping round to
    // dark values.
    picture.convertTo(brighter, -1, 1.0, 25);
    cv::resize(picture, larger, cv::Size(320, 240), 0, 0, cv::INTER_LINEAR);
    moved = shifted(picture, 2, 1);
    const cv::Mat other = texture(160, 120, 2);

    const auto print = ZorvVisionServices::featurePrint(imageOf(picture));
    ASSERT_EQ(print.values.size(), static_cast<std::size_t>(ZorvFeaturePrint::elementCount));
    EXPECT_EQ(print.computeDistance(print), 0.0f);
    const float toOther = print.computeDistance(ZorvVisionServices::featurePrint(imageOf(other)));
    for (const auto& variant : {brighter, larger, moved}) {
        const auto variantPrint = ZorvVisionServices::featurePrint(imageOf(variant));
        const float distance = print.computeDistance(variantPrint);
        EXPECT_LT(distance, 0.3f);
        // The fixed limit alone would also pass if all prints lay close together, so the unrelated
        // picture must be more than twice as far away.
        EXPECT_LT(distance * 2, toOther);
        EXPECT_FLOAT_EQ(distance, variantPrint.computeDistance(print));
    }
    EXPECT_LE(toOther, 2.0f);

    // Colour images are compared by their grey levels.
    cv::Mat colour;
    cv::cvtColor(picture, colour, cv::COLOR_GRAY2RGB);
    auto colourImage = ZorvImage::make(colour.cols, colour.rows, ZorvImage::PixelFormat::rgb8,
                                       std::vector<std::uint8_t>(colour.datastart, colour.dataend));
    // Three equal channels turn back into the original grey up to rounding, hence a tiny limit and
    // not an exact zero.
    EXPECT_LT(print.computeDistance(ZorvVisionServices::featurePrint(colourImage)), 0.01f);

    // A print of one element has a different length from the full one, and the mismatch must
    // throw, not yield a distance.
    EXPECT_THROW(print.computeDistance(ZorvFeaturePrint{{1.0f}}), std::invalid_argument);
}

TEST(ZorvVisionServices, AnImageWithoutPixelsHasNoFeaturePrint) {
    try {
        ZorvVisionServices::featurePrint(ZorvImage{});
        FAIL() << "a print of nothing";
    } catch (const ZorvVisionError& error) {
        // Domain, code and message are all matched exactly, so rewording the error breaks this
        // test.
        EXPECT_EQ(error.domain(), "ZorvVisionServices");
        EXPECT_EQ(error.code(), 1);
        EXPECT_STREQ(error.what(), "Could not compute image feature print.");
    }
}

TEST(ZorvVisionServices, PhaseCorrelationFindsAKnownShift) {
    const cv::Mat picture = texture(200, 160, 3);
    struct Case {
        int right, down;
    };
    // Both axes get a positive and a negative shift, and the last case leaves one axis still.
    for (const auto& [right, down] : {Case{7, 4}, Case{-12, 9}, Case{0, -5}}) {
        auto offset = ZorvVisionServices::translationalOffset(imageOf(picture), imageOf(shifted(picture, right, down)));
        // Moving `to` back: left by what it went right, up by what it went down.
        EXPECT_NEAR(offset.dx, -right, 0.5) << right << "," << down;
        // For Case{7, 4} the expected offset is dx = -7 and dy = 4: dy counts upward while rows
        // count downward, so only dx changes sign.
        EXPECT_NEAR(offset.dy, down, 0.5) << right << "," << down;
    }
    auto same = ZorvVisionServices::translationalOffset(imageOf(picture), imageOf(picture));
    EXPECT_NEAR(same.dx, 0, 0.1);
    EXPECT_NEAR(same.dy, 0, 0.1);
}

TEST(ZorvVisionServices, NothingToAlignGivesAZeroOffset) {
    const cv::Mat flat(60, 80, CV_8UC1, cv::Scalar(128));
    // A flat image offers nothing to match, so the answer is exactly zero without an error,
    // whereas an image without pixels throws. Both pictures are 80 wide and 60 high: cv::Mat takes
    // rows first, texture takes the width first.
    EXPECT_EQ(ZorvVisionServices::translationalOffset(imageOf(flat), imageOf(texture(80, 60, 4))), (ZorvVector{0, 0}));
    EXPECT_THROW(ZorvVisionServices::translationalOffset(ZorvImage{}, imageOf(flat)), ZorvVisionError);
}

/*
 * Runs a text recogniser with step-down retries, condenses an image into a short numeric print,
 * and measures the shift between two images. The last two turn their input into a double-precision
 * grey matrix through one helper, and check the image first, because the helper wraps the pixel
 * memory without any check of its own. The print joins coarse layout, edge directions and grey
 * tones, each scaled separately so that none drowns the others. No state outlives a call.
 */
#include "ZorvKit/Vision/ZorvVisionServices.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace zorv {

namespace {

// The print holds 64 layout values (8 × 8), then 128 edge values (4 × 4 cells of 8 directions),
// then the tones, so changing a size here moves the later parts. `printSide` must stay a multiple
// of `edgeCells`, or the cell index in `featurePrint` runs past the last cell.
constexpr int printSide = 32;
constexpr int layoutSide = 8;
constexpr int edgeCells = 4;
constexpr int edgeBins = 8;

// The image's grey levels as one 8-bit channel. The caller has checked that the image is valid.
cv::Mat grayMatrix(const ZorvImage& image) {
    static constexpr int types[] = {CV_8UC1, CV_8UC3, CV_8UC4};
    const int type = types[image.channels() == 1 ? 0 : image.channels() == 3 ? 1 : 2];
    // OpenCV only reads through this header; the data stays the caller's.
    cv::Mat source(image.height, image.width, type, const_cast<std::uint8_t*>(image.pixels.data()), image.bytesPerRow);
    cv::Mat gray;
    switch (image.format) {
    case ZorvImage::PixelFormat::gray8:
        // `source` is only a header over the caller's pixels, so a copy is needed for the result
        // to own its data; the conversions below allocate their own.
        gray = source.clone();
        break;
    case ZorvImage::PixelFormat::rgb8:
        cv::cvtColor(source, gray, cv::COLOR_RGB2GRAY);
        break;
    case ZorvImage::PixelFormat::rgba8:
        cv::cvtColor(source, gray, cv::COLOR_RGBA2GRAY);
        break;
    }
    return gray;
}

void requireValid(const ZorvImage& image) {
    if (!image.isValid()) {
        throw ZorvVisionError("ZorvImage", 1, "The image has no pixels or fewer bytes than its size needs.");
    }
}

// Scales `values` to unit length and then by `weight`; an all-zero part stays zero.
void appendNormalised(std::vector<float>& print, const std::vector<double>& values, double weight) {
    double length = 0;
    for (double value : values) {
        length += value * value;
    }
    length = std::sqrt(length);
    for (double value : values) {
        // Lengths up to 1e-12 count as zero, so rounding residue from a flat image is not blown up
        // to full weight. For {3, 4} and weight 1 the length is 5 and the values become 0.6 and
        // 0.8.
        print.push_back(length > 1e-12 ? static_cast<float>(value / length * weight) : 0.0f);
    }
}

} // namespace

ZorvOCRResult ZorvVisionServices::recognizeText(const ZorvImage& image, const std::vector<std::string>& languages,
                                                bool accurate, ZorvTextRecognizer& recognizer) {
    const auto level = accurate ? ZorvTextRecognizer::Level::accurate : ZorvTextRecognizer::Level::fast;
    // Only exceptions derived from `std::exception` lead to the next pass; anything else leaves at
    // once.
    try {
        return recognizer.recognize(image, languages, level, false);
    } catch (const std::exception&) {
    }
    try {
        return recognizer.recognize(image, languages, level, true);
    } catch (const std::exception&) {
    }
    return recognizer.recognize(image, languages, ZorvTextRecognizer::Level::fast, true);
}

ZorvFeaturePrint ZorvVisionServices::featurePrint(const ZorvImage& image) {
    if (!image.isValid()) {
        throw ZorvVisionError("ZorvVisionServices", 1, "Could not compute image feature print.");
    }
    cv::Mat levels;
    grayMatrix(image).convertTo(levels, CV_64F, 1.0 / 255.0);
    cv::Mat small;
    // The proportions are dropped: an image of any shape becomes the same square, which keeps the
    // parts of two prints comparable element by element.
    cv::resize(levels, small, cv::Size(printSide, printSide), 0, 0, cv::INTER_AREA);

    ZorvFeaturePrint print;
    print.values.reserve(ZorvFeaturePrint::elementCount);

    cv::Mat thumbnail;
    cv::resize(small, thumbnail, cv::Size(layoutSide, layoutSide), 0, 0, cv::INTER_AREA);
    // Taking the mean away cancels a uniform change of brightness and leaves only where the image
    // is lighter or darker.
    const double mean = cv::mean(thumbnail)[0];
    std::vector<double> layout;
    for (int y = 0; y < layoutSide; ++y) {
        for (int x = 0; x < layoutSide; ++x) {
            layout.push_back(thumbnail.at<double>(y, x) - mean);
        }
    }
    // The squared weights 0.4, 0.4 and 0.2 add up to 1, so a print with no zero part has unit
    // length. A flat image keeps only its tone part.
    appendNormalised(print.values, layout, std::sqrt(0.4));

    cv::Mat gradientX, gradientY, magnitude, angle;
    cv::Sobel(small, gradientX, CV_64F, 1, 0, 3);
    cv::Sobel(small, gradientY, CV_64F, 0, 1, 3);
    cv::cartToPolar(gradientX, gradientY, magnitude, angle, true);
    std::vector<double> edges(static_cast<std::size_t>(edgeCells * edgeCells * edgeBins), 0.0);
    const int cellSide = printSide / edgeCells;
    for (int y = 0; y < printSide; ++y) {
        for (int x = 0; x < printSide; ++x) {
            const int cell = (y / cellSide) * edgeCells + x / cellSide;
            // An angle of 100° falls in bin 2 (100 / 45 = 2.2); the minimum catches an angle
            // rounded up to 360. At y = 10, x = 20 the cell is 1 × 4 + 2 = 6, so bin 2 is element
            // 50.
            const int bin = std::min(edgeBins - 1, static_cast<int>(angle.at<double>(y, x) / (360.0 / edgeBins)));
            edges[static_cast<std::size_t>(cell * edgeBins + bin)] += magnitude.at<double>(y, x);
        }
    }
    appendNormalised(print.values, edges, std::sqrt(0.4));

    // Grey levels around the mean, each shared between its two nearest bins, so a small change of
    // exposure moves weight gradually instead of jumping whole bins.
    std::vector<double> tone(ZorvFeaturePrint::toneCount, 0.0);
    const double levelMean = cv::mean(small)[0];
    for (int y = 0; y < printSide; ++y) {
        for (int x = 0; x < printSide; ++x) {
            const double level = std::clamp(small.at<double>(y, x) - levelMean + 0.5, 0.0, 1.0);
            const double position =
                std::clamp(level * ZorvFeaturePrint::toneCount - 0.5, 0.0, ZorvFeaturePrint::toneCount - 1.0);
            // Stopping at the last bin but one keeps `lower + 1` in range; at the very top
            // `upperShare` is then 1 and the last bin gets everything. With 16 bins, say, level
            // 0.5 gives position 7.5 and bins 7 and 8 get half each.
            const int lower = std::min(static_cast<int>(position), ZorvFeaturePrint::toneCount - 2);
            const double upperShare = position - lower;
            tone[static_cast<std::size_t>(lower)] += 1.0 - upperShare;
            tone[static_cast<std::size_t>(lower + 1)] += upperShare;
        }
    }
    for (auto& share : tone) {
        // The shares add up to 1 over all pixels, so their square roots already form a vector of
        // unit length.
        share = std::sqrt(share / (printSide * printSide));
    }
    appendNormalised(print.values, tone, std::sqrt(0.2));
    return print;
}

// If `to`'s content lies 3 columns right of and 2 rows below `from`'s, the measured shift is (3,
// 2) and the result is dx -3, dy 2. Adding 0.0 turns a negative zero into a plain one.
ZorvVector ZorvVisionServices::translationalOffset(const ZorvImage& from, const ZorvImage& to) {
    requireValid(from);
    requireValid(to);
    const int width = std::max(from.width, to.width);
    const int height = std::max(from.height, to.height);
    auto canvas = [&](const ZorvImage& image) {
        cv::Mat levels;
        grayMatrix(image).convertTo(levels, CV_64F);
        cv::Mat placed = cv::Mat::zeros(height, width, CV_64F);
        // Lower-left corners meet: the image sits in the bottom rows of the canvas.
        levels.copyTo(placed(cv::Rect(0, height - image.height, image.width, image.height)));
        return placed;
    };
    const cv::Mat reference = canvas(from);
    const cv::Mat moving = canvas(to);

    cv::Scalar mean, deviation;
    cv::meanStdDev(reference, mean, deviation);
    // Saved now because the next `meanStdDev` call overwrites `deviation`.
    const double referenceDeviation = deviation[0];
    cv::meanStdDev(moving, mean, deviation);
    // The test covers the whole canvas, so a plain grey image with black padding around it does
    // not count as flat.
    if (referenceDeviation < 1e-9 || deviation[0] < 1e-9) {
        return {0, 0};
    }
    cv::Mat window;
    // OpenCV refuses a Hanning window with a side below 2, so thinner canvases are correlated
    // unweighted. The window fades the borders, which the Fourier transform would otherwise see as
    // hard edges where the picture wraps round.
    if (width >= 2 && height >= 2) {
        cv::createHanningWindow(window, cv::Size(width, height), CV_64F);
    }
    // The shift by which `to`'s content lies away from `from`'s, in rows from the top.
    const cv::Point2d shift = cv::phaseCorrelate(reference, moving, window);
    if (!std::isfinite(shift.x) || !std::isfinite(shift.y)) {
        return {0, 0};
    }
    // Moving `to` back undoes that shift; upwards is the opposite of the rows' direction.
    return {-shift.x + 0.0, shift.y + 0.0};
}

} // namespace zorv

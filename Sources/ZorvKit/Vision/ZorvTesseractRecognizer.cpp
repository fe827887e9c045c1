/*
 * Reads text out of images with Tesseract and maps language tags to the names of its models. A
 * recognition checks the image, turns the tags into one list of models, loads them into an engine
 * of its own, and then walks the text lines, turning pixel boxes and percentages into the result's
 * normalised form. Bad input, missing language data and a failed run throw, whereas an image
 * without readable text gives an empty result.
 */
#include "ZorvKit/Vision/ZorvTextRecognizer.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKit/Vision/ZorvVisionError.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace zorv {

namespace {

constexpr const char* errorDomain = "ZorvTextRecognizer";

// GetUTF8Text hands its caller an array made with new[], so it has to go through delete[].
struct DeleteText {
    void operator()(char* text) const { delete[] text; }
};

class TesseractRecognizer final : public ZorvTextRecognizer {
public:
    ZorvOCRResult recognize(const ZorvImage& image, const std::vector<std::string>& languages, Level level,
                            bool) override {
        if (!image.isValid()) {
            throw ZorvVisionError(errorDomain, 1, "The image has no pixels or fewer bytes than its size needs.");
        }
        std::vector<std::string> models;
        for (const auto& tag : languages) {
            auto model = tesseractLanguage(tag);
            if (!model) {
                throw ZorvVisionError(errorDomain, 2, "Unsupported recognition language: " + tag);
            }
            // Different tags can share a model, as "he" and "iw" both give "heb"; it is listed
            // once, at its first place.
            if (std::find(models.begin(), models.end(), *model) == models.end()) {
                models.push_back(*model);
            }
        }
        if (models.empty()) {
            models.push_back("eng");
        }
        std::string joined;
        // Tesseract takes several languages as one string joined by plus signs, such as "eng+deu".
        for (const auto& model : models) {
            joined += (joined.empty() ? "" : "+") + model;
        }

        // The engine is local to the call, so the shared recognizer keeps no state from one image
        // to the next.
        tesseract::TessBaseAPI api;
        // Tesseract's progress and warnings would otherwise go to the program's standard error.
        const std::vector<std::string> names{"debug_file", "tessedit_do_invert"};
        // Values pair with the names above by position. The fast level skips the extra attempt at
        // inverted text.
        const std::vector<std::string> values{"/dev/null", level == Level::fast ? "0" : "1"};
        if (api.Init(nullptr, joined.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0) {
            throw ZorvVisionError(errorDomain, 3, "Recognition language data is not installed: " + joined);
        }
        // Init can succeed with only some of the languages loaded, so the loaded ones are compared
        // with those asked for.
        std::vector<std::string> loaded;
        api.GetLoadedLanguagesAsVector(&loaded);
        std::string missing;
        for (const auto& model : models) {
            if (std::find(loaded.begin(), loaded.end(), model) == loaded.end()) {
                missing += (missing.empty() ? "" : ", ") + model;
            }
        }
        if (!missing.empty()) {
            throw ZorvVisionError(errorDomain, 3, "Recognition language data is not installed: " + missing);
        }
        api.SetPageSegMode(tesseract::PSM_AUTO);
        api.SetImage(image.pixels.data(), image.width, image.height, image.channels(),
                     static_cast<int>(image.bytesPerRow));
        // Screen images carry no resolution; this is the density of a typical display.
        api.SetSourceResolution(144);
        if (api.Recognize(nullptr) != 0) {
            throw ZorvVisionError(errorDomain, 4, "Text recognition failed.");
        }

        ZorvOCRResult result;
        std::unique_ptr<tesseract::ResultIterator> iterator(api.GetIterator());
        if (!iterator) {
            return result;
        }
        const auto width = static_cast<double>(image.width);
        const auto height = static_cast<double>(image.height);
        do {
            // A continue in this loop still runs the Next() in its condition, so skipped lines do
            // not stall the walk.
            std::unique_ptr<char[], DeleteText> text(iterator->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!text) {
                continue;
            }
            std::string line(text.get());
            // Tesseract ends a line's text with a line feed; a line left empty by the trimming is
            // skipped below.
            while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r')) {
                line.pop_back();
            }
            int left = 0, top = 0, right = 0, bottom = 0;
            if (line.empty() || !iterator->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
                continue;
            }
            // Tesseract counts rows from the top, the result from the bottom. In an image 100
            // high, a line from row 10 to row 30 gets y = 0.7 and height = 0.2.
            ZorvRect box{left / width, (height - bottom) / height, (right - left) / width, (bottom - top) / height};
            // Tesseract reports a percentage: 87 becomes 0.87.
            auto confidence = std::clamp(iterator->Confidence(tesseract::RIL_TEXTLINE) / 100.0f, 0.0f, 1.0f);
            result.lines.push_back({std::move(line), box, confidence});
        } while (iterator->Next(tesseract::RIL_TEXTLINE));
        return result;
    }
};

} // namespace

std::shared_ptr<ZorvTextRecognizer> ZorvTextRecognizer::tesseract() {
    static auto recognizer = std::make_shared<TesseractRecognizer>();
    return recognizer;
}

std::optional<std::string> ZorvTextRecognizer::tesseractLanguage(std::string_view tag) {
    static const std::map<std::string, std::string, std::less<>> models{
        {"ar", "ara"}, {"az", "aze"}, {"bg", "bul"}, {"ca", "cat"}, {"cs", "ces"}, {"da", "dan"},
        {"de", "deu"}, {"el", "ell"}, {"en", "eng"}, {"es", "spa"}, {"fa", "fas"}, {"fi", "fin"},
        {"fr", "fra"}, {"he", "heb"}, {"hi", "hin"}, {"hr", "hrv"}, {"hu", "hun"}, {"id", "ind"},
        {"it", "ita"}, {"iw", "heb"}, {"ja", "jpn"}, {"ko", "kor"}, {"ms", "msa"}, {"nb", "nor"},
        {"nl", "nld"}, {"no", "nor"}, {"pl", "pol"}, {"pt", "por"}, {"ro", "ron"}, {"ru", "rus"},
        {"sk", "slk"}, {"sv", "swe"}, {"th", "tha"}, {"tr", "tur"}, {"uk", "ukr"}, {"vi", "vie"},
    };
    auto lower = text::asciiLowercased(tag);
    std::replace(lower.begin(), lower.end(), '_', '-');
    std::vector<std::string> parts;
    std::size_t start = 0;
    // "zh_Hant_TW" has become "zh-hant-tw" by now and splits into "zh", "hant" and "tw". An empty
    // tag still yields one empty part, which is turned down below.
    while (start <= lower.size()) {
        auto end = lower.find('-', start);
        parts.push_back(lower.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    if (parts.empty() || parts.front().empty()) {
        return std::nullopt;
    }
    if (parts.front() == "zh") {
        // Traditional script by name, or by the places that write it; Simplified otherwise.
        for (std::size_t index = 1; index < parts.size(); ++index) {
            // The first telling part decides, so "zh-Hans-HK" is Simplified although "hk" alone
            // would mean Traditional.
            const auto& part = parts[index];
            if (part == "hant" || part == "tw" || part == "hk" || part == "mo") {
                return "chi_tra";
            }
            if (part == "hans") {
                return "chi_sim";
            }
        }
        return "chi_sim";
    }
    // Only the language part counts here: "pt-BR" and "pt" both give "por".
    auto found = models.find(parts.front());
    if (found == models.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace zorv

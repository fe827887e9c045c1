#pragma once

#include "ZorvKit/Vision/ZorvImage.hpp"
#include "ZorvKit/Vision/ZorvOCRResult.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// One text-recognition pass over an image. Lines come in reading order with boxes normalised to the
// image, origin at the lower left; a line without a reading is left out. Throws ZorvVisionError.
class ZorvTextRecognizer {
public:
    enum class Level { accurate, fast };

    virtual ~ZorvTextRecognizer() = default;

    // `languages` are BCP 47 tags ("en-US", "tr", "zh-Hans"), in order of preference; none means
    // English. `cpuOnly` asks for the processor alone, where the recogniser could use another device.
    virtual ZorvOCRResult recognize(const ZorvImage& image, const std::vector<std::string>& languages, Level level,
                                    bool cpuOnly) = 0;

    // Tesseract with the LSTM engine, dictionary correction and automatic page layout. Tesseract
    // always runs on the processor, so `cpuOnly` changes nothing. `fast` skips the second look for
    // light text on dark ground. Every language must have its trained data installed, or the pass
    // fails naming the missing ones.
    static std::shared_ptr<ZorvTextRecognizer> tesseract();

    // Tesseract's name for a BCP 47 tag ("tr-TR" → "tur", "zh-Hant" → "chi_tra", "zh-TW" → "chi_tra");
    // none for a language it has no model for.
    static std::optional<std::string> tesseractLanguage(std::string_view tag);
};

} // namespace zorv

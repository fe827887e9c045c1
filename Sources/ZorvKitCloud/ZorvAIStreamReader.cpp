/*
 * Cuts the reply's bytes into lines, decodes each line in the way its provider needs, and pushes
 * the text found onto the channel. `feed` may be given chunks cut anywhere, since an unfinished
 * line waits in `pending_` for the next call; `finish` must follow the last chunk, or a final line
 * without a break is lost. Once `ended_` is set, further bytes are ignored.
 */
#include "ZorvKitCloud/ZorvAIStreamReader.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"

#include <nlohmann/json.hpp>
#include <optional>

namespace zorv {

namespace {

using Json = nlohmann::json;

// A line's object; none for anything else, text nested too deeply included.
std::optional<Json> lineObject(std::string_view line) {
    auto parsed = cloudJSON::parse(line);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    return parsed;
}

} // namespace

bool ZorvAIStreamReader::feed(std::string_view bytes) {
    for (char c : bytes) {
        if (ended_) {
            return false;
        }
        // With "\r\n" the second character ends an empty line, which `takeLine` skips.
        if (c == '\n' || c == '\r') {
            takeLine();
        } else if (pending_.size() < maximumLineBytes) {
            pending_ += c;
        } else {
            // The excess is not stored, which bounds memory; the flag makes `takeLine` drop the
            // whole line, because its cut-off start would not be valid JSON.
            overlong_ = true;
        }
    }
    return !ended_;
}

void ZorvAIStreamReader::finish() {
    if (!ended_) {
        takeLine();
    }
}

void ZorvAIStreamReader::takeLine() {
    std::string line = std::move(pending_);
    // A moved-from string has no specified content, so it is cleared before the next line gathers.
    pending_.clear();
    const bool overlong = overlong_;
    overlong_ = false;
    // Tested before blank lines are skipped, so even an otherwise empty line lets a cancel take
    // effect.
    if (channel_.isCancelled()) {
        ended_ = true;
        return;
    }
    if (overlong) {
        return;
    }
    line = text::trimmed(line);
    if (line.empty()) {
        return;
    }
    if (provider_ == ZorvAIProvider::ollamaLocal) {
        takeOllamaLine(line);
    } else {
        takeEventLine(line);
    }
}

void ZorvAIStreamReader::takeOllamaLine(std::string_view line) {
    auto object = lineObject(line);
    if (!object) {
        return;
    }
    // The text is taken before "done" is looked at, so a piece carried by the closing object is
    // not lost.
    if (auto piece = ZorvAIClient::ollamaPiece(*object); piece && !piece->empty()) {
        channel_.push(std::move(*piece));
    }
    if (auto done = object->find("done"); done != object->end() && done->is_boolean() && done->get<bool>()) {
        ended_ = true;
    }
}

void ZorvAIStreamReader::takeEventLine(std::string_view line) {
    for (std::string_view prefix : {":", "event:", "id:", "retry:"}) {
        if (line.starts_with(prefix)) {
            return;
        }
    }
    std::string payload;
    if (line.starts_with("data:")) {
        // Trimming makes the space after the colon optional: "data:{…}" and "data: {…}" give the
        // same payload.
        payload = text::trimmed(line.substr(5));
    } else if (line.starts_with("{")) {
        // A bare JSON object without the "data:" prefix is accepted as well.
        payload = std::string(line);
    } else {
        return;
    }
    if (payload == "[DONE]") {
        ended_ = true;
        return;
    }
    auto object = lineObject(payload);
    if (!object) {
        return;
    }
    if (provider_ == ZorvAIProvider::vantorelCredits) {
        // The fields are merged one by one, so a chunk with just one of them does not erase the
        // other from an earlier chunk.
        auto chunk = ZorvAIClient::extractBillingBalance(nullptr, &*object);
        if (chunk.availableUSD) {
            billing_.availableUSD = chunk.availableUSD;
        }
        if (chunk.creditsAvailable) {
            billing_.creditsAvailable = chunk.creditsAvailable;
        }
    }
    if (auto piece = ZorvAIClient::eventStreamPiece(*object); piece && !piece->empty()) {
        channel_.push(std::move(*piece));
    }
}

} // namespace zorv

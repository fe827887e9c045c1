#pragma once

#include "ZorvKitCloud/ZorvAIClient.hpp"
#include "ZorvKitCloud/ZorvAIProvider.hpp"
#include "ZorvKitCloud/ZorvAIStream.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace zorv {

// Splits a streamed reply into lines as its bytes arrive and turns each into pieces on the channel:
// Ollama's lines of JSON, or the event-stream lines of the other providers ("data: {…}", "[DONE]").
// A line ends at a line feed, a carriage return or both; since blank lines are skipped, each break
// character can end a line on its own. A line that is no JSON object, nests too deeply or runs past
// `maximumLineBytes` is passed over. A credits stream's balance goes to `billing` as it arrives.
class ZorvAIStreamReader {
public:
    static constexpr std::size_t maximumLineBytes = 1024 * 1024;

    ZorvAIStreamReader(ZorvAIProvider provider, ZorvAIStream::Channel& channel, ZorvAIBillingBalance& billing)
        : provider_(provider), channel_(channel), billing_(billing) {}

    // False once the stream has said it is over, or the reader was cancelled.
    bool feed(std::string_view bytes);
    // Takes the last line, which no break ended.
    void finish();
    bool ended() const { return ended_; }

private:
    void takeLine();
    void takeOllamaLine(std::string_view line);
    void takeEventLine(std::string_view line);

    ZorvAIProvider provider_;
    ZorvAIStream::Channel& channel_;
    ZorvAIBillingBalance& billing_;
    std::string pending_;
    bool overlong_ = false; // the pending line ran past the limit and is dropped
    bool ended_ = false;
};

} // namespace zorv

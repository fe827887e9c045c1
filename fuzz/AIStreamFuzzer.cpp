// A streamed chat reply as each provider sends it, in pieces of any size: Ollama's lines of JSON and
// the event-stream lines of the others. The first byte sets the piece size.
#include "FuzzInput.hpp"
#include "ZorvKitCloud/ZorvAIStreamReader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 64;
    const auto input = zorv::fuzz::text(data + 1, size - 1);
    for (auto provider :
         {zorv::ZorvAIProvider::ollamaLocal, zorv::ZorvAIProvider::openAI, zorv::ZorvAIProvider::vantorelCredits}) {
        zorv::ZorvAIStream::Channel channel;
        zorv::ZorvAIBillingBalance billing;
        zorv::ZorvAIStreamReader reader(provider, channel, billing);
        for (std::size_t at = 0; at < input.size() && reader.feed(input.substr(at, piece)); at += piece) {
        }
        reader.finish();
        channel.finish();
        while (auto next = channel.next()) {
            zorv::fuzz::require(!next->empty(), "no empty piece is handed on");
        }
    }
    return 0;
}

#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zorv {

// The pieces of a streamed chat reply, in the order they arrive. The request runs on a thread of its
// own and pieces wait here, without limit, until they are read. Stopping (`cancel`, or destroying the
// stream) cancels the request: it ends at its next line or as soon as the transfer notices.
class ZorvAIStream {
public:
    // What the request's thread shares with the reader.
    class Channel {
    public:
        void push(std::string piece);
        void finish(std::exception_ptr error = nullptr);
        bool isCancelled() const;
        void cancel();
        std::optional<std::string> next();

    private:
        mutable std::mutex mutex_; // guards the queue, the end state and the cancellation
        std::condition_variable changed_;
        std::deque<std::string> pieces_;
        bool finished_ = false;
        bool cancelled_ = false;
        std::exception_ptr error_;
    };

    explicit ZorvAIStream(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
    ZorvAIStream(ZorvAIStream&&) = default;
    ZorvAIStream& operator=(ZorvAIStream&& other) noexcept;
    ZorvAIStream(const ZorvAIStream&) = delete;
    ZorvAIStream& operator=(const ZorvAIStream&) = delete;
    ~ZorvAIStream();

    // Waits for the next piece; none once the stream has ended normally. Throws the error the stream
    // ended with (after every piece before it was read).
    std::optional<std::string> next();
    void cancel();

private:
    std::shared_ptr<Channel> channel_;
};

} // namespace zorv

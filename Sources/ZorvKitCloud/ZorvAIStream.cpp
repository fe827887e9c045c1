/*
 * Hands text pieces from a producing thread to a reader through a locked queue. The producer calls
 * `push` and then `finish`; the reader blocks in `next`, and either side's change wakes it.
 * Cancelling sets a flag that the producer has to poll with `isCancelled`.
 */
#include "ZorvKitCloud/ZorvAIStream.hpp"

namespace zorv {

void ZorvAIStream::Channel::push(std::string piece) {
    {
        std::lock_guard lock(mutex_);
        if (finished_) {
            return;
        }
        pieces_.push_back(std::move(piece));
    }
    changed_.notify_all();
}

void ZorvAIStream::Channel::finish(std::exception_ptr error) {
    {
        std::lock_guard lock(mutex_);
        // The first end stands: a later `finish` cannot replace or add an error.
        if (finished_) {
            return;
        }
        finished_ = true;
        error_ = std::move(error);
    }
    changed_.notify_all();
}

bool ZorvAIStream::Channel::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void ZorvAIStream::Channel::cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_all();
}

std::optional<std::string> ZorvAIStream::Channel::next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !pieces_.empty() || finished_ || cancelled_; });
    // Queued pieces come before any end state, so text that arrived before a finish, an error or a
    // cancel is still delivered.
    if (!pieces_.empty()) {
        auto piece = std::move(pieces_.front());
        pieces_.pop_front();
        return piece;
    }
    if (cancelled_ && !finished_) {
        return std::nullopt;
    }
    if (error_) {
        auto error = error_;
        error_ = nullptr; // reported once
        std::rethrow_exception(error);
    }
    return std::nullopt;
}

ZorvAIStream& ZorvAIStream::operator=(ZorvAIStream&& other) noexcept {
    if (this != &other) {
        // The stream being replaced is cancelled first; otherwise its request would run on with no
        // reader.
        cancel();
        channel_ = std::move(other.channel_);
    }
    return *this;
}

ZorvAIStream::~ZorvAIStream() {
    cancel();
}

std::optional<std::string> ZorvAIStream::next() {
    // A moved-from stream has no channel and reads as ended.
    return channel_ ? channel_->next() : std::nullopt;
}

void ZorvAIStream::cancel() {
    if (channel_) {
        channel_->cancel();
    }
}

} // namespace zorv

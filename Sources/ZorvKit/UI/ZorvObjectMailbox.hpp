#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace zorv {

// Hands work from any thread to the thread of one QObject for as long as that object lives. Once it is
// destroyed, work posted later is dropped, and work already on its way goes with the object's pending
// events. Copies share the one object. Make it on the object's thread.
class ZorvObjectMailbox {
public:
    explicit ZorvObjectMailbox(QObject* target);

    // Queues `work` to run on the target's thread, or drops it once the target is gone (false). Safe
    // from any thread; never runs the work inside the call.
    bool post(std::function<void()> work) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace zorv

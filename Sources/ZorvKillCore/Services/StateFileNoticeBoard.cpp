#include "ZorvKillCore/Services/StateFileNoticeBoard.hpp"

#include <mutex>
#include <utility>

namespace zorv::stateFileNoticeBoard {
namespace {

struct Board {
    std::mutex mutex; // guards notices
    std::vector<StateFileNotice> notices;
};

Board& board() {
    static Board shared;
    return shared;
}

} // namespace

void post(const StateFileNotice& notice) {
    auto& shared = board();
    std::lock_guard guard(shared.mutex);
    if (shared.notices.size() >= capacity) {
        shared.notices.erase(shared.notices.begin());
    }
    shared.notices.push_back(notice);
}

std::vector<StateFileNotice> take() {
    auto& shared = board();
    std::lock_guard guard(shared.mutex);
    return std::exchange(shared.notices, {});
}

} // namespace zorv::stateFileNoticeBoard

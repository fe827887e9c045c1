#include "ZorvKillCore/Services/StateFileNoticeBoard.hpp"

#include <algorithm>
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
    // Two stores over one file (the tool makes more than one) read the same problem; it is told once.
    if (std::find(shared.notices.begin(), shared.notices.end(), notice) != shared.notices.end()) {
        return;
    }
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

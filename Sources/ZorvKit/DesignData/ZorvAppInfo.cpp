#include "ZorvKit/DesignData/ZorvAppInfo.hpp"

#include <mutex>

namespace zorv {
namespace {

std::mutex mutex; // guards `installed`, which the program sets once and any thread may read
ZorvAppInfo installed;

} // namespace

ZorvAppInfo ZorvAppInfo::main() {
    std::lock_guard lock(mutex);
    return installed;
}

void ZorvAppInfo::installMain(ZorvAppInfo info) {
    std::lock_guard lock(mutex);
    installed = std::move(info);
}

} // namespace zorv

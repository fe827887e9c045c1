/*
 * Finds xdg-open and runs it with one item as a job on a work pool. A true result means the pool
 * took the job, not that the item opened: a failed start ends the job silently.
 */
#include "ZorvKit/System/ZorvDesktopOpener.hpp"

#include "ZorvKit/System/ZorvBinaryLocator.hpp"
#include "ZorvPlatform/ChildProcess.hpp"

#include <exception>

namespace zorv {

bool ZorvDesktopOpener::open(const std::string& item) {
    const auto opener = ZorvBinaryLocator::locate("xdg-open");
    return opener && open(*opener, item, ZorvWorkPool::shared());
}

bool ZorvDesktopOpener::open(const std::filesystem::path& opener, const std::string& item, ZorvWorkPool& pool) {
    return pool.run([opener, item, stop = pool.stopToken()] {
        // A job that first runs after the pool began to stop starts no program.
        if (stop.stop_requested()) {
            return;
        }
        std::shared_ptr<platform::ChildProcess> child;
        try {
            platform::ChildProcessOptions options{opener, {item}, {}, {}, false};
            options.discardOutput = true;
            child = platform::ChildProcess::spawn(options);
        } catch (const std::exception&) {
            return;
        }
        // Registered before the wait so a stop can end it; if the stop has already come, the
        // callback runs right here.
        std::stop_callback onStop(stop, [child] { child->terminate(); });
        child->wait();
    });
}

} // namespace zorv

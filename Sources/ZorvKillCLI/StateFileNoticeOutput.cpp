/*
 * Takes the pending state file notices off the board and prints each as one cleaned warning line.
 */
#include "ZorvKillCLI/StateFileNoticeOutput.hpp"

#include "ZorvKillCore/Services/StateFileNoticeBoard.hpp"

namespace zorv::cli {

void printStateFileNotices(Console& console) {
    for (const auto& notice : stateFileNoticeBoard::take()) {
        console.err << "zorvkill: warning: " << terminalSafe(notice.message()) << '\n';
    }
}

} // namespace zorv::cli

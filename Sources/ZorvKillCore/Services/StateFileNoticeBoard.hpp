#pragma once

#include "ZorvKillCore/Models/StateFileNotice.hpp"

#include <cstddef>
#include <vector>

namespace zorv {

// The notices every store of this program posted, kept until the program takes them to tell the user
// (the command-line tool prints them after its command). A program that never takes them keeps only
// the newest `capacity`.
namespace stateFileNoticeBoard {

inline constexpr std::size_t capacity = 32;

// Adds a notice, unless the same one is already waiting.
void post(const StateFileNotice& notice);

// The notices posted since the last call, oldest first, and empties the board.
std::vector<StateFileNotice> take();

} // namespace stateFileNoticeBoard
} // namespace zorv

#pragma once

#include <string>

namespace zorv::testing {

// Shell functions for the scripts the tool's tests run in a namespace of their own:
// `waitfor PID NAME` waits (up to 20 s) until the process runs under that task name, and fails when it
// never does; `runs PID` tells whether a thread of the process still runs (a zombie does not, while a
// process whose first thread ended and whose other threads run on does).
inline const std::string processWaitLines =
    R"sh(waitfor() { i=0; while [ "$(cat /proc/$1/comm 2>/dev/null)" != "$2" ]; do
  i=$((i+1)); [ $i -gt 400 ] && return 1; sleep 0.05; done; }
runs() { for t in /proc/$1/task/*; do s=$(sed -n 's/^State:[[:space:]]*\(.\).*/\1/p' $t/status 2>/dev/null)
  [ -n "$s" ] && [ "$s" != Z ] && return 0; done; return 1; }
)sh";

} // namespace zorv::testing

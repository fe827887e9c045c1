#pragma once

// The standard streams of a command-line run.
namespace zorv::platform::streams {

// What the run started with.
struct StartState {
    // Standard output was closed when the program started: nothing the program prints can arrive.
    bool outputWasClosed = false;
};

// Prepares the standard streams before a command-line run does anything else. A closed one is opened
// on the null device, so that no file the program opens later takes its number and receives its
// output; a write to a pipe whose reader has gone fails with an error the program can report instead
// of ending it (children started later get the usual behaviour back).
StartState prepare();

} // namespace zorv::platform::streams

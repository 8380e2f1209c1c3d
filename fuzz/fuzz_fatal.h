// The game's fatal exit (core::Fatal: one line, then exit 1) is its right
// answer to some inputs, a damaged score table for one. A target that reaches
// such a reader turns the exit into an exception and catches it only around
// that reader, where the target also checks that the input deserved it; a
// fatal exit anywhere else escapes the target, and libFuzzer reports it as the
// finding it is (an uncaught exception) instead of stopping the whole run with
// "fuzz target exited".
#pragma once

#include "core/core.h"

namespace fuzzio {

struct FatalExit {};

inline void ThrowOnFatal() {
    core::SetFatalHandler([] { throw FatalExit{}; });
}

// Runs `read`; true when it ended in the game's fatal exit.
template <typename F>
bool EndsFatally(F read) {
    try {
        read();
    } catch (const FatalExit&) { return true; }
    return false;
}

}  // namespace fuzzio

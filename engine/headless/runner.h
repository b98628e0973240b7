#pragma once
// The headless runner: the game with no window and no sound device, on a virtual clock.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "engine/application.h"
#include "engine/host.h"

namespace eng::headless {

/// What `tidyhome --headless` was asked to do.
struct RunnerOptions {
    HostOptions host;
    std::string script;   ///< "" = no script: run `frames` frames
    int frames = 600;
    int64_t monkey = 0;   ///< > 0: send this many random events instead (see monkey.h)
    bool strictAssets = false;
};

/// Exit statuses of a run.
enum Status { kOk = 0, kFailure = 1, kScriptError = 2, kMissingAsset = 3 };

/// Parses the arguments that follow --headless into `options`; on an error writes
/// "command line:N: message" to `err` and returns false.
bool parseRunnerArgs(int argc, const char* const* argv, RunnerOptions& options, std::ostream& err);

/// Runs the game: builds the host, calls `boot` (native-init; returns the application), starts
/// it, then plays the script or the frames. Script errors are written to `err` as
/// "FILE:LINE: message".
int runHeadless(const RunnerOptions& options, const std::function<Application*()>& boot, std::ostream& err);

} // namespace eng::headless

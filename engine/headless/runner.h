#pragma once
// The headless runner: the game with no window and no sound device, on a virtual clock.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/host.h"

namespace eng {
class Renderer;
}

namespace eng::headless {

/// An off-screen frame for `shot`; the host links one in (the software canvas).
class ShotCanvas {
public:
    virtual ~ShotCanvas() = default;
    /// The renderer the director draws the frame with.
    virtual Renderer& renderer() = 0;
    /// Writes the frame drawn last to `file` as a PNG; false when it cannot.
    virtual bool savePng(const std::string& file) = 0;
};

/// What the host lends the runner: its image decoder and, for the first shot, a canvas.
struct RunnerPlatform {
    ImageDecoder& decoder;  ///< reads the pack's images (not owned)
    /// Makes a canvas of width x height pixels on the first `shot`; nullptr when there is nothing
    /// to draw into.
    std::function<std::unique_ptr<ShotCanvas>(int width, int height)> makeCanvas;
    /// Called after every frame the game steps in a script or --frames run (not in the
    /// background), if set: tests watch the scenes with it.
    std::function<void()> afterFrame = nullptr;
};

/// What `tidyhome --headless` was asked to do.
struct RunnerOptions {
    HostOptions host;     ///< the options every host takes
    std::string script;   ///< "" = no script: run `frames` frames
    int frames = 600;     ///< without a script: how many frames of 1/60 s to run
    int64_t monkey = 0;   ///< > 0: send this many random events instead (see monkey.h)
    bool strictAssets = false;  ///< stop with kMissingAsset at the first file the pack lacks
    /// --screen WxH: the shots' size in pixels (the safe area scaled to fit and centred; pictures
    /// at the pixel scale it needs). By default the design size, at 1x.
    int screenWidth = int(kDesignSize.width), screenHeight = int(kDesignSize.height);
};

/// Exit statuses of a run.
enum Status {
    kOk = 0,            ///< the run ended as asked
    kFailure = 1,       ///< the monkey found a fault: no scene left, an exception
    kScriptError = 2,   ///< a bad command line, script, trace file or shot, or the game did not boot
    kMissingAsset = 3,  ///< no readable pack folder, or with strictAssets: the pack lacks a file the game asked for
};

/// Parses the arguments that follow --headless into `options`; on an error writes
/// "command line:N: message" to `err` and returns false.
bool parseRunnerArgs(int argc, const char* const* argv, RunnerOptions& options, std::ostream& err);

/// Runs the game on `platform`: builds the host, calls `boot` (native-init; returns the
/// application), starts it, then plays the script or the frames. Script errors are written to
/// `err` as "FILE:LINE: message". Returns a Status.
int runHeadless(const RunnerOptions& options, RunnerPlatform& platform, const std::function<Application*()>& boot,
                std::ostream& err);

} // namespace eng::headless

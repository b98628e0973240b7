#pragma once
// The one frame function of every host (desktop, headless, browser): fixed 1/60 s frames from
// elapsed time, and the app leaving and returning to the screen.
#include "application.h"
#include "engine.h"

namespace eng {

/// Steps one application's engine in fixed frames; a host reports time and lifecycle to it.
class FrameLoop {
public:
    /// The most frames stepped for one display frame; a longer stall is dropped, not caught up.
    static constexpr int kMaxFrames = 5;

    /// Drives `engine` and `app` (neither owned).
    FrameLoop(Engine& engine, Application& app) : engine_(engine), app_(app) {}
    /// One display frame after `seconds` of elapsed time: steps 0..kMaxFrames frames of
    /// kFrameSeconds (in the background too: the clock runs, nothing moves). Returns the count.
    int frame(double seconds);
    /// The app left the screen: traced, then the application's enterBackground. Repeats do nothing.
    void enterBackground();
    /// The app came back: traced, then the application's enterForeground. Repeats do nothing.
    void enterForeground();
    /// True between enterBackground and enterForeground: the host draws nothing.
    bool inBackground() const { return background_; }

private:
    Engine& engine_;
    Application& app_;
    double pending_ = 0;  // elapsed time not yet stepped, in seconds
    bool background_ = false;
};

} // namespace eng

#include "frame_loop.h"

namespace eng {

int FrameLoop::frame(double seconds) {
    pending_ += seconds;
    int frames = 0;
    // The tolerance keeps a host that reports exactly one frame's time at one step a call.
    while (pending_ + 1e-9 >= kFrameSeconds && frames < kMaxFrames) {
        pending_ -= kFrameSeconds;
        ++frames;
        engine_.director.tick(kFrameSeconds);
    }
    if (frames == kMaxFrames && pending_ >= kFrameSeconds) pending_ = 0;
    return frames;
}

void FrameLoop::enterBackground() {
    if (background_) return;
    background_ = true;
    if (engine_.trace) engine_.trace->event("background");
    app_.enterBackground();
}

void FrameLoop::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (engine_.trace) engine_.trace->event("foreground");
    app_.enterForeground();
}

} // namespace eng

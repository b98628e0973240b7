#pragma once
// The pieces of the desktop loop that need no window: frame pacing, window mapping and touch
// routing.
#include <chrono>
#include <initializer_list>
#include <vector>

#include "engine/math.h"

namespace eng {

class Director;
class Overlay;

/// When the desktop's display frames start: every 1/60 s on a fixed grid, so a second holds
/// exactly 60 of them however long each took.
class FramePacer {
public:
    /// The wall clock frames are paced by.
    using Clock = std::chrono::steady_clock;
    /// Frames start from `start`.
    explicit FramePacer(Clock::time_point start) : next_(start) {}
    /// A frame ended at `now`: when the next one starts (at once when late). A loop more than
    /// 0.1 s behind starts the grid again from `now` instead of rushing to catch up.
    Clock::time_point next(Clock::time_point now);
    /// Starts the grid again from `now` (the loop slept in the background).
    void restart(Clock::time_point now) { next_ = now; }

private:
    Clock::time_point next_;
};

/// Maps a window point (pixels, origin top-left) of a `width` x `height` window into design space,
/// the safe area fitted and centred (a point beside it maps outside 0..1096 x 0..640).
Vec2 windowToDesign(float x, float y, int width, int height);

/// Routes the mouse's one touch: to the first overlay that is up (the ad card, the grown-up
/// gate), otherwise to the director. A touch stays with whoever got its beginning.
class TouchRouter {
public:
    /// Routes to `director` and `overlays`, first one first (none owned).
    TouchRouter(Director& director, std::initializer_list<Overlay*> overlays) : director_(director), overlays_(overlays) {}
    /// The button went down at design point `p` (a touch still open is ended first).
    void down(Vec2 p);
    /// The mouse moved with the button held, to design point `p`.
    void move(Vec2 p);
    /// The button came up at design point `p`.
    void up(Vec2 p);
    /// Ends an open touch where it last was (the window lost the mouse).
    void cancel();
    /// The back key: goes to the overlay that is up, else to the game.
    void backKey();
    /// A press of the one switch (any other key): it closes the overlay that is up, as the back
    /// key does, else goes to the game.
    void switchPressed();

private:
    Overlay* openOverlay() const;

    Director& director_;
    std::vector<Overlay*> overlays_;
    bool gameOwns_ = false;        // the game got the open touch's beginning
    Overlay* overlayOwns_ = nullptr;  // ... or this overlay did
    Vec2 last_;
};

} // namespace eng

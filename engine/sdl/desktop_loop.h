#pragma once
// The pieces of the desktop loop that need no window: window mapping and touch routing.
#include <initializer_list>
#include <vector>

#include "engine/math.h"

namespace eng {

class Director;
class Overlay;

/// Maps a window point (pixels, origin top-left) of a `width` x `height` window into design space.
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

private:
    Overlay* openOverlay() const;

    Director& director_;
    std::vector<Overlay*> overlays_;
    bool gameOwns_ = false;        // the game got the open touch's beginning
    Overlay* overlayOwns_ = nullptr;  // ... or this overlay did
    Vec2 last_;
};

} // namespace eng

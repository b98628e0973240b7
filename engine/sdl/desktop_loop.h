#pragma once
// The pieces of the desktop loop that need no window: window mapping and touch routing.
#include "engine/math.h"

namespace eng {

class Director;
class InterstitialCard;

/// Maps a window point (pixels, origin top-left) of a `width` x `height` window into design space.
Vec2 windowToDesign(float x, float y, int width, int height);

/// Routes the mouse's one touch: to the interstitial card while it is up, otherwise to the
/// director. A touch stays with whoever got its beginning.
class TouchRouter {
public:
    /// Routes to `director` and `card` (neither owned).
    TouchRouter(Director& director, InterstitialCard& card) : director_(director), card_(card) {}
    /// The button went down at design point `p` (a touch still open is ended first).
    void down(Vec2 p);
    /// The mouse moved with the button held, to design point `p`.
    void move(Vec2 p);
    /// The button came up at design point `p`.
    void up(Vec2 p);
    /// Ends an open touch where it last was (the window lost the mouse).
    void cancel();
    /// The back key: closes the card when it is up, else goes to the game.
    void backKey();

private:
    enum class Owner { None, Game, Card };
    Director& director_;
    InterstitialCard& card_;
    Owner owner_ = Owner::None;
    Vec2 last_;
};

} // namespace eng

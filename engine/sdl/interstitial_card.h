#pragma once
// The desktop's stand-in interstitial: a full-screen card with a close button, over the game.
#include "engine/math.h"

namespace eng {

class Renderer;

/// A full-screen card that takes every touch while it is up; a tap on its close button closes it.
class InterstitialCard {
public:
    /// The close button's box in design space (top right, 96 x 96 points).
    static constexpr Rect kCloseButton{{1096 - 112, 640 - 112}, {96, 96}};

    /// Puts the card up (an interstitial was shown).
    void open();
    /// Takes the card down.
    void close();
    /// True while the card is up.
    bool isOpen() const { return open_; }
    /// A touch began at design point `p`: a press on the close button arms it.
    void touchBegan(Vec2 p);
    /// The touch moved: the button shows pressed only while the finger is on it.
    void touchMoved(Vec2 p);
    /// The touch ended: releasing on the armed close button closes the card.
    void touchEnded(Vec2 p);
    /// Draws the card over whatever the frame holds (between beginFrame and endFrame).
    void draw(Renderer& renderer) const;

private:
    bool open_ = false;
    bool armed_ = false;     // the touch began on the close button
    bool pressed_ = false;   // ... and is on it now
};

} // namespace eng

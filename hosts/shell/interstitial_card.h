#pragma once
// The desktop's stand-in interstitial (--ad-card): a full-screen card with a close button.
#include "overlay.h"

namespace eng {

/// A full-screen card that takes every touch while it is up; a tap on its close button closes it.
class InterstitialCard : public Overlay {
public:
    /// The close button's box in design space (top right, 96 x 96 points).
    static constexpr Rect kCloseButton{{kDesignSize.width - 112, kDesignSize.height - 112}, {96, 96}};

    /// Puts the card up (an interstitial was shown).
    void open();
    /// Takes the card down.
    void close();
    /// True while the card is up.
    bool isOpen() const override { return open_; }
    /// A press on the close button arms it.
    void touchBegan(Vec2 p) override;
    /// The button shows pressed only while the finger is on it.
    void touchMoved(Vec2 p) override;
    /// Releasing on the armed close button closes the card.
    void touchEnded(Vec2 p) override;
    /// The back key closes the card.
    void backKey() override { close(); }
    /// Draws the card over the whole screen, with its close button.
    void draw(Renderer& renderer) const override;

private:
    bool open_ = false;
    bool armed_ = false;     // the touch began on the close button
    bool pressed_ = false;   // ... and is on it now
};

} // namespace eng

#pragma once
// The frame every room stands on: the level-complete popup and its five buttons (scanned in
// one-switch play), the common emitters, the touch listener that calls the room's three handlers
// and times the idle hint, the one switch of one-switch play, and the back key.
#include <memory>
#include <string>

#include "engine/menu.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/scan.h"
#include "engine/sprite.h"

namespace game {

/// The layer of a room scene. A room derives from it, builds its objects in setUp() after
/// commonSetUp(), and fills the three touch handlers.
class LevelFrame : public eng::Node {
public:
    ~LevelFrame() override = default;

    eng::Node* completePopup = nullptr;              ///< the card "c_complete2.png" and its buttons, hidden until the room completes
    eng::ParticleEmitter* endEmitter = nullptr;      ///< "p_EndColorBarsUpDown.plist", for MyClass::levelComplete
    eng::ParticleEmitter* sparkleEmitter = nullptr;  ///< "ApplyGoldenCross0.5.plist", the sparkle burst
    eng::Scan* popupScan = nullptr;  ///< one-switch play: the glow through the popup's next, play again and home (none in touch play)
    bool isBusy = false;       ///< a room step's animation runs: picks are refused
    bool backPressed = false;  ///< guard of the back-key handler

protected:
    /// The frame's part of set-up: touch listener and key events, the popup with its buttons
    /// in a menu, and the two frame emitters (all stopped). The room then creates its own
    /// emitters and calls setRoomVolumes() before its other objects.
    void commonSetUp();
    /// Music volume 0.2 and effects volume 12.0 (clamped by the audio facade).
    void setRoomVolumes();
    /// Sparkle burst at p: the sparkle emitter moves there, restarts and stops 0.5 s later.
    void sparkleAt(eng::Vec2 p);

    /// The room's touch handlers; began returns whether the touch is claimed.
    virtual bool touchBegan(eng::Vec2 p) = 0;
    virtual void touchMoved(eng::Vec2 p) = 0;
    virtual void touchEnded(eng::Vec2 p) = 0;
    /// A new scene of the same room class (Play again).
    virtual std::unique_ptr<eng::Scene> freshScene() const = 0;
    /// The idle hint: shows the hints on the next thing to do and returns true, or returns false
    /// when no task waits for the child (a step's animation runs).
    virtual bool showIdleHint() = 0;
    /// A press of the one switch in one-switch play: the room does its next step the way its
    /// hint shows it (nothing while a step's animation runs or an earlier press is under way).
    virtual void doHintedStep() = 0;

    /// Stops the idle wait (a finger, real or the switch's, holds something).
    void stopIdleWait() { stopActionsByTag(kIdleTag); }
    /// Starts the idle wait anew: kIdleSeconds from now the idle hint shows, or, if no task waits
    /// then, the wait starts again.
    void waitForIdle();

private:
    static constexpr double kIdleSeconds = 4;  ///< seconds with no touch before the idle hint shows
    static constexpr int kIdleTag = 2;         ///< tag of the idle wait on this node
    /// A press of the one switch, or a touch in one-switch play: the room's next step, unless the
    /// popup is up (its scan takes presses then). False when one-switch play is off.
    bool switchPressed();
    void levelComplete(eng::ImageButton& sender);  ///< the popup buttons' handler
    void backKey();
    eng::ImageButton* homeButton_ = nullptr;
    eng::ImageButton* rateUsButton_ = nullptr;
    eng::ImageButton* playAgainButton_ = nullptr;
    eng::ImageButton* nextButton_ = nullptr;
    eng::ImageButton* moreGamesButton_ = nullptr;
    bool touchIsPress_ = false;  // one-switch play: the open touch was a press, its moves and lift mean nothing
};

} // namespace game

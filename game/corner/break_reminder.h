#pragma once
// The gentle break reminder: after the minutes set in the parents' corner of play on screen, a
// picture of the boy yawning comes over whatever runs and the music fades away; a tap anywhere
// (or, in one-switch play, a press of the switch) and play goes on where it was, the music back
// at its volume.
#include <memory>

#include "engine/node.h"
#include "engine/sprite.h"

namespace game {

class BreakReminder : public eng::Node {
public:
    /// The node's name in its scene.
    static constexpr char kName[] = "BreakReminder";
    /// Over everything the scenes draw, the level-complete popup too.
    static constexpr int kZ = 1000;
    /// How long the music takes to fade away, in seconds.
    static constexpr double kMusicFadeSeconds = 2.0;

    /// `scene` with a reminder added when one is set (as it was when none is).
    static std::unique_ptr<eng::Scene> addTo(std::unique_ptr<eng::Scene> scene);
    /// The setting changed: play is counted from zero, and `scene` (the running one) keeps a
    /// reminder only when one is set.
    static void restart(eng::Scene& scene);
    /// Whole seconds of play counted toward the next break.
    static int playedSeconds();

    BreakReminder();
    /// True while the yawning boy is up.
    bool isShowing() const { return picture->isVisible(); }

    eng::Sprite* dim = nullptr;      ///< darkens the game behind the picture
    eng::Sprite* picture = nullptr;  ///< the boy yawning, "corner_break.png"

private:
    void countASecond();
    void showBreak();
    void goOn();

    float musicBefore_ = 0;  // the music volume when the break began
};

} // namespace game

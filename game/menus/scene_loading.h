#pragma once
// The loading screen between the room list and a room: a bar fills for 4.5 s, then the room
// stored in `level` opens 2 s later. A broom sweeps along the bar's end, and bubbles rise that a
// finger pops.
#include <array>
#include <memory>

#include "engine/node.h"
#include "engine/progress.h"
#include "engine/sprite.h"

namespace game {

class Scene_Loading : public eng::Node {
public:
    static std::unique_ptr<eng::Scene> createScene();
    bool setUp();

    static constexpr int kBubbles = 8;

    int loadPercent = 0;                      ///< the bar's value in percent
    eng::ProgressBar* loadingBar = nullptr;  ///< "qvr_bar.png", fills from the left
    eng::Sprite* broom = nullptr;            ///< "qvr_loading_broom.png", sweeping at the bar's end
    std::array<eng::Sprite*, kBubbles> bubbles{};  ///< "qvr_loading_bubble.png", rising; a tap pops one
    std::array<bool, kBubbles> popping{};           ///< bubble k is bursting or gone until its next rise

private:
    void step();
    void openRoom();

    void createBroom();
    /// The bubbles, each rising from below the screen to above it again and again, wobbling.
    void createBubbles();
    /// Bubble k's next rise from below the screen.
    void rise(int k);
    /// Pops the bubble under p with its sound; it rises again a second later. True when one popped.
    bool popBubbleAt(eng::Vec2 p);
};

} // namespace game

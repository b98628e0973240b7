#pragma once
// The room list: six room cards pop in, one in each room of a house; a tap on one stores its
// index in `level` and leads to the loading screen. In one-switch play a glow scans the cards
// in reading order once they have all come in.
#include <array>
#include <memory>

#include "engine/node.h"
#include "engine/particles.h"
#include "engine/scan.h"
#include "engine/sprite.h"

namespace game {

class Scene_Selection : public eng::Node {
public:
    static std::unique_ptr<eng::Scene> createScene();
    bool setUp();

    std::array<eng::Sprite*, 6> roomSprite{};  ///< room k shows "qvr_selection_<k+1>.png"
    std::array<eng::Rect, 6> roomRect{};       ///< touch rectangles: empty until the intro has run
    int introStep = -1;                        ///< the room popped in last
    eng::ParticleEmitter* tapEmitter = nullptr;  ///< "p_done.plist", played where a room is tapped
    bool backPressed = false;                  ///< guard of the back-key handler
    bool roomChosen = false;                   ///< a room was tapped: later taps are ignored
    eng::Scan* scan = nullptr;                 ///< one-switch play: the glow through the cards (none in touch play)
    /// The rooms in the order the scan takes them: the upper floor left to right, then the lower.
    static constexpr std::array<int, 6> kReadingOrder = {1, 5, 4, 0, 2, 3};

private:
    void createRooms();
    void pop();
    void arm();
    void createScan();
    bool touchBegan(eng::Vec2 p);
    void chooseRoom(int room, eng::Vec2 at);
    void backKey();
};

} // namespace game

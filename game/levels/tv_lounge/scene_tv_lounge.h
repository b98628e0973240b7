#pragma once
// The TV lounge: toys, trash, dust and the television repair.
#include <memory>

#include "game/levels/frame/level_frame.h"

namespace game {

class Scene_TV_Lounch : public game::LevelFrame {
public:
    static std::unique_ptr<eng::Scene> createScene();
    bool setUp();

protected:
    bool touchBegan(eng::Vec2 p) override;
    void touchMoved(eng::Vec2 p) override;
    void touchEnded(eng::Vec2 p) override;
    std::unique_ptr<eng::Scene> freshScene() const override { return createScene(); }
};

} // namespace game

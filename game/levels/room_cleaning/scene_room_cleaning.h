#pragma once
// The child's room: floor tasks, the lamp and the school bag.
#include <memory>

#include "game/levels/frame/level_frame.h"

namespace game {

class Scene_Room_Cleaning : public game::LevelFrame {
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

#pragma once
// The kitchen: germs, rotten food, dishes and the fridge.
#include <memory>

#include "game/levels/frame/level_frame.h"

namespace game {

class Scene_Kitchen : public game::LevelFrame {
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

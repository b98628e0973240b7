#pragma once
// The bathroom: trash, floor and wall stains, then the sink, toilet and bathtub close-ups.
#include <memory>

#include "game/levels/frame/level_frame.h"

namespace game {

class Scene_Bathroom : public game::LevelFrame {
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

#pragma once
// The loading screen between the room list and a room: a bar fills for 4.5 s, then the room
// stored in `level` opens 2 s later.
#include <memory>

#include "engine/node.h"
#include "engine/progress.h"

namespace game {

class Scene_Loading : public eng::Node {
public:
    static std::unique_ptr<eng::Scene> createScene();
    bool setUp();

    int loadPercent = 0;                      ///< the bar's value in percent
    eng::ProgressBar* loadingBar = nullptr;  ///< "qvr_bar.png", fills from the left

private:
    void step();
    void openRoom();
};

} // namespace game

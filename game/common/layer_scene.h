#pragma once
// How every screen and room is made: a scene that holds one layer of its own class.
#include <memory>
#include <string>

#include "engine/node.h"

namespace game {

/// A new scene named `sceneName` around a new Layer: construct, set up, add (a layer whose set-up
/// fails is left out, and the scene stays empty).
template <class Layer>
std::unique_ptr<eng::Scene> createLayerScene(const std::string& sceneName) {
    auto scene = std::make_unique<eng::Scene>(sceneName);
    auto layer = std::make_unique<Layer>();
    if (layer->setUp()) scene->addChild(std::move(layer));
    return scene;
}

} // namespace game

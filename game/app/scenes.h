#pragma once
// The scene registry: every screen and room by name or number, so that no screen includes
// another to reach it.
#include <memory>

#include "engine/node.h"

namespace game::scenes {

/// The screens outside the rooms.
enum class Screen { Home, Selection, Loading };

/// How many rooms there are; a room's number is the value of the `level` key.
inline constexpr int kRoomCount = 6;

/// A new scene of `screen`.
std::unique_ptr<eng::Scene> create(Screen screen);
/// A new scene of room `level`: 0 kitchen, 1 child's room, 2 TV lounge, 3 clothes washing,
/// 4 balcony, 5 bathroom; nullptr for any other number.
std::unique_ptr<eng::Scene> room(int level);
/// `scene` with what every scene gets before it runs: the break reminder, when one is set.
/// create() and room() give prepared scenes; a scene made another way (Play again) goes through it.
std::unique_ptr<eng::Scene> prepared(std::unique_ptr<eng::Scene> scene);

} // namespace game::scenes

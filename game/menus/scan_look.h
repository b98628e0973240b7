#pragma once
// How the menus scan in one-switch play: a golden glow behind the choice a press would pick,
// moving on with a soft tick every 2 s, still when motion is calm.
#include <memory>

#include "engine/engine.h"
#include "engine/scan.h"
#include "game/common/saved_state.h"

namespace game {

/// The glow behind a round button.
inline constexpr char kRoundGlow[] = "scan_glow.png";
/// The glow behind a room card or a long button.
inline constexpr char kCardGlow[] = "scan_glow_card.png";

/// A menu's scan with `glowFile` behind its choices; add it in front of the menu, so that in
/// one-switch play a touch anywhere reaches it.
inline std::unique_ptr<eng::Scan> makeScan(const char* glowFile) {
    return std::make_unique<eng::Scan>(eng::engine().textures, eng::engine().audio,
                                       eng::Scan::Look{.glowFile = glowFile,
                                                       .reach = 30,
                                                       .tickFile = "scan_tick.mp3",
                                                       .seconds = 2,
                                                       .still = saved::calmMotion()});
}

} // namespace game

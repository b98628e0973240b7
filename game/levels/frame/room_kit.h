#pragma once
// Small pieces the rooms build their steps from.
#include "engine/action.h"
#include "engine/engine.h"
#include "engine/math.h"

namespace game {

inline void play(const char* file) { eng::engine().audio.playEffect(file); }

/// An action that plays a sound effect.
inline eng::ActionPtr playing(const char* file) {
    return eng::call([file] { play(file); });
}

/// The hint hand's and arrow's endless bob about their place.
inline eng::ActionPtr bob() {
    return eng::forever(eng::seq(eng::moveBy(0.3, {0, 10}), eng::moveBy(0.3, {0, -10})));
}

/// `count` half turns in a row, each taking `seconds`; it runs beside an object's moves.
inline eng::ActionPtr halfTurns(int count, double seconds) {
    return eng::repeat(count, eng::rotateBy(seconds, 180));
}

/// Whether the box holds the point. An empty box (a sprite whose image is missing, or one still
/// at scale 0) holds none, although an inclusive test would match its single corner point.
inline bool inside(const eng::Rect& r, eng::Vec2 p) {
    return r.size.width > 0 && r.size.height > 0 && r.contains(p);
}

} // namespace game

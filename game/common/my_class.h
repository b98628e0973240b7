#pragma once
// Feedback shared by the scenes: the level-complete sequence, praise lines, blinking eyes.
#include <string>

namespace eng {
class Node;
class ParticleEmitter;
class Sprite;
} // namespace eng

namespace game {

/// Static feedback operations; each starts actions or sounds and returns at once.
class MyClass {
public:
    MyClass() = delete;
    /// On `emitter`: "m_scene_done.mp3" and a burst; at 0.7 s stop and ask for the level-end
    /// interstitial; at 3.7 s `popup` pops up from scale 0.
    static void levelComplete(eng::Node* popup, eng::ParticleEmitter* emitter);
    /// Plays one of the seven praise lines, picked as random % n (picks 7 and up stay silent).
    static void DoneSound(int n);
    /// Makes `eyes` blink forever (a quick double blink every 1.6 s) by switching images.
    static void eyeOpenClose(eng::Sprite* eyes, const std::string& openImage, const std::string& closedImage);
};

} // namespace game

#pragma once
// The director: runs exactly one scene, fades between scenes, steps frames and routes input.
#include <cstdint>
#include <memory>

#include "math.h"
#include "node.h"

namespace eng {

class Renderer;
class Trace;

/// Frames the game steps per second of game time.
inline constexpr int kFramesPerSecond = 60;
/// The length of one frame, in seconds.
inline constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

/// Runs the scenes: one at a time, with fades between them; steps frames and routes input.
class Director {
public:
    /// Runs the first scene (no transition).
    void runWithScene(std::unique_ptr<Scene> scene);
    /// Replaces the running scene through a fade through black of `seconds` (0 = at once).
    /// The new scene is entered now; the old one is exited and destroyed when the fade ends.
    void replaceScene(std::unique_ptr<Scene> scene, double seconds);
    /// The scene that runs (during a fade: the one going out), or nullptr before the first.
    Scene* runningScene() const { return current_.get(); }
    /// The scene coming in during a transition, else nullptr.
    Scene* enteringScene() const { return next_.get(); }
    /// The scene a frame draws now: during a fade the old one over its first half, the new one
    /// over its second; nullptr before the first.
    Scene* shownScene() const;
    /// True while a fade runs (touches and keys are blocked).
    bool inTransition() const { return next_ != nullptr; }

    /// One frame of dt seconds: the clock advances; unless stopped, actions and updates step
    /// and the transition advances.
    void tick(double dt);
    /// Draws the running scene (and the transition's fade).
    void draw(Renderer& renderer);

    // --- input (design-space points; one touch at a time) ---
    /// Finger `id` went down at `p`: offered to listeners front to back until one claims it.
    void touchBegan(int id, Vec2 p);
    /// Finger `id` moved to `p`: only the listener that claimed it hears it.
    void touchMoved(int id, Vec2 p);
    /// Finger `id` lifted at `p`: only the listener that claimed it hears it.
    void touchEnded(int id, Vec2 p);
    /// The Android back key: every running key handler of the scene hears it.
    void backKey();
    /// A press of the one switch: offered to the shown switch handlers front to back until one
    /// takes it.
    void switchPressed();

    // --- frame loop ---
    /// Stops the frame loop (background): nothing steps, input is blocked.
    void stopAnimation() { stopped_ = true; }
    /// Restarts the frame loop where it stopped.
    void startAnimation() { stopped_ = false; }
    /// True between stopAnimation and startAnimation.
    bool isStopped() const { return stopped_; }
    /// Frames since start (the clock runs in the background too).
    int64_t frames() const { return frames_; }
    /// Game time since start in seconds: frames() / kFramesPerSecond.
    double time() const { return static_cast<double>(frames_) / kFramesPerSecond; }

    /// Writes scene, touch and key lines to `trace` (not owned; nullptr = none).
    void setTrace(Trace* trace) { trace_ = trace; }
    /// Ends everything: scenes are exited and destroyed (at the end of the frame, touch or key
    /// when a callback of theirs asks for it).
    void end();

private:
    float fadeProgress() const;  // 0..1 through the fade, 0 when none runs
    void enter(Scene& scene);
    void retire(std::unique_ptr<Scene> scene);
    void finishTransition();
    /// Destroys the nodes removed and the scenes retired since the last call.
    void flushRemoved();
    Node* liveTouchOwner() const;
    void traceLine(const std::string& text);

    std::unique_ptr<Scene> current_;
    std::unique_ptr<Scene> next_;
    std::vector<std::unique_ptr<Scene>> retired_;  // replaced scenes, destroyed at the next flush
    int dispatching_ = 0;  // > 0 while a frame step, touch or key runs the game's callbacks
    double fadeDuration_ = 0, fadeElapsed_ = 0;
    bool stopped_ = false;
    int64_t frames_ = 0;
    Trace* trace_ = nullptr;
    int touchId_ = -1;          // the finger being followed, -1 for none
    Node* touchOwner_ = nullptr;  // the listener that claimed it
    std::weak_ptr<int> touchOwnerLife_;  // expires when the owner is destroyed
};

} // namespace eng

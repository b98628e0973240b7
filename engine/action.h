#pragma once
// Timed actions: values made by small factory functions and run on a node with node->run(...).
//
// Stepping: step(dt) consumes up to dt and returns the time left over once the action has
// finished (>= 0), or a negative value while it still runs. An interval action finishes in the
// first step at which its elapsed time reaches its duration and then applies its exact end value.
// Sequences and repeats hand the left-over time to their next step in the same frame, so
// step(1.0) gives the same state as 60 x step(1/60.0).
//
// Moves add up: moveBy and moveTo carry over any change made to the position while they run
// (another move, or setPosition), so a bobbing node can be placed elsewhere and keeps bobbing
// there. A moveTo measures its distance when it starts.
#include <functional>
#include <memory>
#include <vector>

#include "math.h"
#include "node.h"

namespace eng {

/// An action: started on a target (reading its start values then), then stepped by dt.
class Action {
public:
    virtual ~Action() = default;
    /// A fresh, unstarted copy.
    virtual ActionPtr clone() const = 0;
    /// Total duration in seconds (infinite for forever).
    virtual double duration() const = 0;
    /// Prepares to run on `target` from the beginning; reads start values now.
    virtual void start(Node& target) { target_ = &target; }
    /// Advances by dt seconds; the left-over time once finished, or a negative value while running.
    virtual double step(double dt, ActionRun& run) = 0;

protected:
    Node* target_ = nullptr;
};

/// Times within this much of a duration count as having reached it (absorbs float drift of 1/60 steps).
inline constexpr double kTimeEpsilon = 1e-6;

/// Moves the node to `to` (points, in its parent's space) over `seconds`.
ActionPtr moveTo(double seconds, Vec2 to);
/// Moves the node by `delta` (points) over `seconds`.
ActionPtr moveBy(double seconds, Vec2 delta);
/// Scales both axes to the factor `scale` over `seconds`.
ActionPtr scaleTo(double seconds, float scale);
/// Scales the axes to the factors `sx` and `sy` over `seconds`.
ActionPtr scaleTo(double seconds, float sx, float sy);
/// Turns linearly from the current angle to `degrees` (clockwise positive) over `seconds`; no
/// shortest-path wrap.
ActionPtr rotateTo(double seconds, float degrees);
/// Turns by `degrees` (clockwise positive) over `seconds`.
ActionPtr rotateBy(double seconds, float degrees);
/// Fades the node's opacity to 255 over `seconds`.
ActionPtr fadeIn(double seconds);
/// Fades the node's opacity to 0 over `seconds`.
ActionPtr fadeOut(double seconds);
/// Fades the node's opacity to `opacity` (0..255) over `seconds`.
ActionPtr fadeTo(double seconds, uint8_t opacity);
/// Changes the node's tint to `rgb` (its alpha unused) over `seconds`.
ActionPtr tintTo(double seconds, Color rgb);
/// Calls `progress` every frame for `seconds` with the share of them gone, 0..1 (the last call
/// with exactly 1).
ActionPtr tween(double seconds, std::function<void(float)> progress);
/// Does nothing for `seconds`.
ActionPtr wait(double seconds);
/// Calls `fn` once, taking no time.
ActionPtr call(std::function<void()> fn);
/// Makes the node visible, taking no time.
ActionPtr show();
/// Hides the node, taking no time.
ActionPtr hide();
/// Runs the actions one after another.
ActionPtr seq(std::vector<ActionPtr> steps);
/// Runs the actions side by side; finishes with the longest.
ActionPtr spawn(std::vector<ActionPtr> parts);
/// Runs `action` n times in a row.
ActionPtr repeat(int n, ActionPtr action);
/// Runs `action` again and again until stopped.
ActionPtr forever(ActionPtr action);

/// seq(a, b, c...) without spelling out the vector.
template <class... A>
ActionPtr seq(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> v;
    v.reserve(1 + sizeof...(rest));
    v.push_back(std::move(first));
    (v.push_back(std::forward<A>(rest)), ...);
    return seq(std::move(v));
}

/// spawn(a, b, c...) without spelling out the vector.
template <class... A>
ActionPtr spawn(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> v;
    v.reserve(1 + sizeof...(rest));
    v.push_back(std::move(first));
    (v.push_back(std::forward<A>(rest)), ...);
    return spawn(std::move(v));
}

} // namespace eng

#pragma once
// Scanning, for play with one switch: a glow moves through a menu's choices one after another,
// and a press picks the one it is on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "node.h"

namespace eng {

class Audio;
class Sprite;
class TextureCache;

/// A glow that moves through a list of choices, one every `Look::seconds`, with a tick at each
/// move; a press of the switch, or a touch anywhere that reaches this node, picks the choice it is
/// on. It runs while it is shown: each time it comes into view it starts again at its first
/// choice, and out of view it stops. Its moves are its own actions (stopAllActions() holds the
/// glow where it is).
class Scan : public Node {
public:
    /// How the glow looks and moves.
    struct Look {
        std::string glowFile;  ///< the glow's picture, stretched behind the choice
        float reach = 30;      ///< points the glow reaches past its choice's content on every side
        std::string tickFile;  ///< the effect played each time the glow comes to a choice
        double seconds = 2;    ///< seconds the glow stays on each choice
        bool still = false;    ///< true: the glow keeps still (calm motion); false: it breathes
    };
    /// An empty scan with pictures from `textures` and the tick through `audio` (neither owned).
    Scan(TextureCache& textures, Audio& audio, Look look);
    /// Adds a choice after the others: its glow is a child of `target` drawn behind it, and
    /// `pick` runs when it is picked.
    void addChoice(Node& target, std::function<void()> pick);
    /// Picks the choice the glow is on; false (nothing picked) when it is on none.
    bool press();
    /// The index of the choice the glow is on, -1 for none (out of view, or no choices).
    int highlighted() const { return current_; }
    /// Starts or stops as the scan comes into or goes out of view.
    void update(float dt) override;

private:
    struct Choice {
        Node* target;
        std::weak_ptr<int> alive;  // expires with the target (and its glow)
        Sprite* glow;
        std::function<void()> pick;
    };
    void start();
    void stop();
    void glowOn(int index);
    int nextLive(int after) const;

    TextureCache& textures_;
    Audio& audio_;
    Look look_;
    std::vector<Choice> choices_;
    int current_ = -1;
    bool inView_ = false;
};

} // namespace eng

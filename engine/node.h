#pragma once
// The node tree: ownership, z-order, transforms, bounding boxes, actions and input hooks.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "math.h"

namespace eng {

class Action;
class Renderer;
struct Texture;
/// An action value; the node it runs on owns it.
using ActionPtr = std::unique_ptr<Action>;

/// Marks a running action stopped; composite actions check it after every step they take.
struct ActionRun {
    bool stopped = false;  ///< set by stopAllActions or stopActionsByTag
};

/// The touch callbacks of a node; positions are design-space points. `began` claims the touch by
/// returning true; only the claiming listener gets `moved` and `ended`.
struct TouchHandlers {
    std::function<bool(Vec2)> began;  ///< a finger went down; true claims the touch
    std::function<void(Vec2)> moved;  ///< the claimed finger moved
    std::function<void(Vec2)> ended;  ///< the claimed finger lifted
};

/// A node of the scene graph. A node owns its children; everyone else holds plain pointers.
class Node {
public:
    /// An empty node at (0, 0): anchor (0, 0), no size, scale 1, visible, opaque, z 0.
    Node();
    /// Destroys the children first, then this node.
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- tree ---
    /// Adds `child` with z-order `z` (equal z keeps insertion order) and `tag` (-1 = keep its own),
    /// and returns it.
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z = 0, int tag = -1) {
        T* raw = child.get();
        attach(std::move(child), z, tag);
        return raw;
    }
    /// Detaches this node now; it is destroyed at the end of the frame, so pointers held by a
    /// running callback stay valid until then.
    void removeFromParent();
    /// Removes every child as removeFromParent does.
    void removeAllChildren();
    /// The node that owns this one, or nullptr for a root.
    Node* parent() const { return parent_; }
    /// Children in draw order (ascending z, equal z in insertion order).
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    /// The first child with `tag`, or nullptr.
    Node* childByTag(int tag) const;
    /// Moves this node to z-order `z` among its siblings (last among equals).
    void setZOrder(int z);
    /// Draw order among siblings: higher draws later; below 0 draws before the parent.
    int zOrder() const { return z_; }
    /// The game's number for this node (-1 = none).
    int tag() const { return tag_; }
    /// Sets the game's number for this node.
    void setTag(int tag) { tag_ = tag; }
    /// The node's name: a scene's class, or what the game calls it.
    const std::string& name() const { return name_; }
    /// Sets the node's name.
    void setName(std::string name) { name_ = std::move(name); }

    // --- geometry ---
    /// Where the anchor sits, in points of the parent's space (origin its lower-left corner).
    Vec2 position() const { return position_; }
    /// Moves the anchor to `p`, in points of the parent's space.
    void setPosition(Vec2 p) { position_ = p; }
    /// Moves the anchor to (x, y), in points of the parent's space.
    void setPosition(float x, float y) { position_ = {x, y}; }
    /// The anchor as a fraction of the content size (0,0 lower left; 0.5,0.5 centre).
    Vec2 anchor() const { return anchor_; }
    /// Sets the anchor, as a fraction of the content size.
    void setAnchor(Vec2 a) { anchor_ = a; }
    /// The content rectangle's size before scale and rotation, in points.
    Size contentSize() const { return contentSize_; }
    /// Sets the content size, in points.
    void setContentSize(Size s) { contentSize_ = s; }
    /// Horizontal scale factor (1 = natural size).
    float scaleX() const { return scaleX_; }
    /// Vertical scale factor (1 = natural size).
    float scaleY() const { return scaleY_; }
    /// The uniform scale (scaleX; meaningful when both axes agree).
    float scale() const { return scaleX_; }
    /// Scales both axes by the factor `s`.
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    /// Scales the axes by the factors `sx` and `sy`.
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    /// Sets the horizontal scale factor.
    void setScaleX(float s) { scaleX_ = s; }
    /// Sets the vertical scale factor.
    void setScaleY(float s) { scaleY_ = s; }
    /// Rotation in degrees; positive turns clockwise on screen.
    float rotation() const { return rotation_; }
    /// Sets the rotation in degrees (positive clockwise on screen).
    void setRotation(float degrees) { rotation_ = degrees; }
    /// This node's own visibility (a hidden ancestor hides it too: see isVisibleInTree).
    bool isVisible() const { return visible_; }
    /// Shows or hides this node and its subtree.
    void setVisible(bool v) { visible_ = v; }
    /// Own opacity 0..255 (not passed to children).
    uint8_t opacity() const { return opacity_; }
    /// Sets the own opacity, 0 (invisible) to 255 (opaque).
    void setOpacity(uint8_t o) { opacity_ = o; }
    /// Tint multiplied into the node's image (white = none).
    Color color() const { return color_; }
    /// Sets the tint (its alpha is ignored: opacity is separate).
    void setColor(Color c) { color_ = {c.r, c.g, c.b, 255}; }

    /// Maps this node's content space to its parent's space.
    Transform nodeToParentTransform() const;
    /// Maps this node's content space to design space.
    Transform nodeToWorldTransform() const;
    /// The axis-aligned box, in the parent's space, of the content rectangle after the transform.
    Rect boundingBox() const;
    /// The same box in design space.
    Rect worldBoundingBox() const;
    /// False when this node or an ancestor is hidden.
    bool isVisibleInTree() const;

    // --- actions ---
    /// Starts `action` on this node; it is first stepped in the next frame. `tag` names it for
    /// stopActionsByTag.
    void run(ActionPtr action, int tag = -1);
    /// Stops the actions of this node that were run with `tag`.
    void stopActionsByTag(int tag);
    /// Stops every action of this node (safe from inside one of them).
    void stopAllActions();
    /// How many actions of this node have not finished or been stopped.
    int runningActionCount() const;
    /// Stops the actions of this node and of its whole subtree.
    void cleanup();

    // --- per-frame update (for nodes that simulate, like emitters) ---
    /// Asks for update(dt) every frame while the node is running.
    void scheduleUpdate() { updateScheduled_ = true; }
    /// True once scheduleUpdate was called.
    bool updateScheduled() const { return updateScheduled_; }
    /// One frame of simulation, `dt` seconds long (after the node's actions stepped).
    virtual void update(float /*dt*/) {}

    // --- input ---
    /// Makes this node a touch listener (front-to-back dispatch, swallowing).
    void setTouchHandlers(TouchHandlers handlers);
    /// The touch callbacks, or nullptr when this node is no listener.
    const TouchHandlers* touchHandlers() const { return touch_.get(); }
    /// Makes this node receive the Android back key while its scene runs.
    void setBackKeyHandler(std::function<void()> handler) { backKey_ = std::move(handler); }
    /// The back-key callback (empty when none).
    const std::function<void()>& backKeyHandler() const { return backKey_; }
    /// Makes this node hear the one switch of one-switch play (a key, or the headless `switch`):
    /// offered front to back like a touch, `handler` returns whether it took the press.
    void setSwitchHandler(std::function<bool()> handler) { switch_ = std::move(handler); }
    /// The switch callback (empty when none).
    const std::function<bool()>& switchHandler() const { return switch_; }

    // --- lifecycle ---
    /// True while the node belongs to a scene that runs (or enters or leaves through a transition).
    bool isRunning() const { return running_; }
    /// A token that expires when this node is destroyed.
    std::weak_ptr<int> lifeToken() const { return life_; }
    /// This node and its subtree start running (their scene runs).
    virtual void onEnter();
    /// This node and its subtree stop running (removed, or their scene left).
    virtual void onExit();

    // --- drawing ---
    /// Draws this node and its subtree; `parentWorld` maps the parent's space to design space.
    void visit(Renderer& renderer, const Transform& parentWorld);
    /// Draws this node's own content; `world` maps its content space to design space.
    virtual void draw(Renderer& /*renderer*/, const Transform& /*world*/) {}
    /// Adds the pictures this node's own draw may show to `out` (a plain node shows none).
    virtual void addTextures(std::vector<const Texture*>& /*out*/) const {}

    // --- engine internals used by the director ---
    /// Arms the actions that were run before this frame, so that actions run during it wait.
    void armActions();
    /// Steps the armed actions by dt.
    void stepActions(double dt);
    /// On a root (a scene): destroys the nodes removed from its tree since the last call. The
    /// director calls it at fixed points of the frame.
    void flushRemoved();

private:
    struct Running {
        ActionPtr action;
        ActionRun run;
        int tag = -1;
        bool armed = false;
    };
    void attach(std::unique_ptr<Node> child, int z, int tag);
    std::unique_ptr<Node> detach(Node* child);
    void compactActions();

    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color color_;
    int z_ = 0;
    int tag_ = -1;
    std::string name_;
    bool running_ = false;
    bool updateScheduled_ = false;
    bool stepping_ = false;
    std::vector<std::unique_ptr<Running>> actions_;
    std::unique_ptr<TouchHandlers> touch_;
    std::function<void()> backKey_;
    std::function<bool()> switch_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    std::vector<std::unique_ptr<Node>> removed_;  // on a root: removed from its tree, not yet destroyed
};

/// The root of what is on screen; `name` is the scene's class (shown in the trace).
class Scene : public Node {
public:
    /// An empty scene of the design size named `name`.
    explicit Scene(std::string name);
};

} // namespace eng

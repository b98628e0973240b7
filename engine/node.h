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
using ActionPtr = std::unique_ptr<Action>;

/// Marks a running action stopped; composite actions check it after every step they take.
struct ActionRun {
    bool stopped = false;
};

/// The touch callbacks of a node; positions are design-space points. `began` claims the touch by
/// returning true; only the claiming listener gets `moved` and `ended`.
struct TouchHandlers {
    std::function<bool(Vec2)> began;
    std::function<void(Vec2)> moved;
    std::function<void(Vec2)> ended;
};

/// A node of the scene graph. A node owns its children; everyone else holds plain pointers.
class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- tree ---
    /// Adds `child` with z-order `z` (equal z keeps insertion order) and returns it.
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z = 0, int tag = -1) {
        T* raw = child.get();
        attach(std::move(child), z, tag);
        return raw;
    }
    /// Detaches this node now; it is destroyed at the end of the frame, so pointers held by a
    /// running callback stay valid until then.
    void removeFromParent();
    void removeAllChildren();
    Node* parent() const { return parent_; }
    /// Children in draw order (ascending z, equal z in insertion order).
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    Node* childByTag(int tag) const;
    void setZOrder(int z);
    int zOrder() const { return z_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // --- geometry ---
    Vec2 position() const { return position_; }
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    /// The anchor as a fraction of the content size (0,0 lower left; 0.5,0.5 centre).
    Vec2 anchor() const { return anchor_; }
    void setAnchor(Vec2 a) { anchor_ = a; }
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s) { contentSize_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    /// The uniform scale (scaleX; meaningful when both axes agree).
    float scale() const { return scaleX_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    /// Rotation in degrees; positive turns clockwise on screen.
    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    /// Own opacity 0..255 (not passed to children).
    uint8_t opacity() const { return opacity_; }
    void setOpacity(uint8_t o) { opacity_ = o; }
    /// Tint multiplied into the node's image (white = none).
    Color color() const { return color_; }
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
    int runningActionCount() const;
    /// Stops the actions of this node and of its whole subtree.
    void cleanup();

    // --- per-frame update (for nodes that simulate, like emitters) ---
    /// Asks for update(dt) every frame while the node is running.
    void scheduleUpdate() { updateScheduled_ = true; }
    bool updateScheduled() const { return updateScheduled_; }
    virtual void update(float /*dt*/) {}

    // --- input ---
    /// Makes this node a touch listener (front-to-back dispatch, swallowing).
    void setTouchHandlers(TouchHandlers handlers);
    const TouchHandlers* touchHandlers() const { return touch_.get(); }
    /// Makes this node receive the Android back key while its scene runs.
    void setBackKeyHandler(std::function<void()> handler) { backKey_ = std::move(handler); }
    const std::function<void()>& backKeyHandler() const { return backKey_; }

    // --- lifecycle ---
    /// True while the node belongs to a scene that runs (or enters or leaves through a transition).
    bool isRunning() const { return running_; }
    /// A token that expires when this node is destroyed.
    std::weak_ptr<int> lifeToken() const { return life_; }
    virtual void onEnter();
    virtual void onExit();

    // --- drawing ---
    /// Draws this node and its subtree; `parentWorld` maps the parent's space to design space.
    void visit(Renderer& renderer, const Transform& parentWorld);
    /// Draws this node's own content; `world` maps its content space to design space.
    virtual void draw(Renderer& /*renderer*/, const Transform& /*world*/) {}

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
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    std::vector<std::unique_ptr<Node>> removed_;  // on a root: removed from its tree, not yet destroyed
};

/// The root of what is on screen; `name` is the scene's class (shown in the trace).
class Scene : public Node {
public:
    explicit Scene(std::string name);
};

} // namespace eng

/*
 * Keeps the node tree in draw order, composes transforms up the parent chain and steps each node's
 * actions. Callbacks may change the tree or the actions while either is being walked, so
 * destruction is postponed: removed nodes wait in their root until flushRemoved, and stopped
 * actions are only marked until stepping ends. An action must be armed by armActions before
 * stepActions will step it.
 */
#include "node.h"

#include <algorithm>

#include "action.h"
#include "renderer.h"

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;
} // namespace

Node::Node() = default;

Node::~Node() {
    // Children go first, while this node still exists for them.
    children_.clear();
}

void Node::attach(std::unique_ptr<Node> child, int z, int tag) {
    child->parent_ = this;
    child->z_ = z;
    if (tag != -1) child->tag_ = tag;
    // Finds the first sibling with a higher z, so equals keep insertion order: adding z 0 to 0, 0,
    // 1 inserts at index 2.
    auto at = std::upper_bound(children_.begin(), children_.end(), z,
                               [](int zz, const std::unique_ptr<Node>& n) { return zz < n->z_; });
    Node* raw = child.get();
    children_.insert(at, std::move(child));
    // Entering comes last, when the child is already linked and listed, because onEnter may itself
    // change the tree.
    if (running_) raw->onEnter();
}

std::unique_ptr<Node> Node::detach(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const std::unique_ptr<Node>& n) { return n.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void Node::removeFromParent() {
    if (!parent_) return;
    // The node waits in its old tree's root until the frame's fixed point, so that a callback
    // that removes a node (even its own) never frees memory still in use further up the stack.
    Node* root = parent_;
    while (root->parent_) root = root->parent_;
    // The root had to be found before this, since detach clears parent_. From here `self` owns the
    // node through onExit and cleanup, until the root takes it over.
    std::unique_ptr<Node> self = parent_->detach(this);
    if (self->running_) self->onExit();
    self->cleanup();
    root->removed_.push_back(std::move(self));
}

void Node::removeAllChildren() {
    while (!children_.empty()) children_.back()->removeFromParent();
}

void Node::flushRemoved() {
    // Destroying a node may not remove more nodes, but loop in case a destructor does.
    while (!removed_.empty()) {
        // Swapping first means a destructor that removes another node appends to the emptied
        // removed_, not to the list being destroyed.
        std::vector<std::unique_ptr<Node>> batch;
        batch.swap(removed_);
    }
}

Node* Node::childByTag(int tag) const {
    for (const auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

void Node::setZOrder(int z) {
    if (!parent_) {
        z_ = z;
        return;
    }
    Node* p = parent_;
    std::unique_ptr<Node> self = p->detach(this);
    bool wasRunning = running_;
    running_ = false;  // keep attach from entering it again
    p->attach(std::move(self), z, tag_);
    running_ = wasRunning;
}

Transform Node::nodeToParentTransform() const {
    // Rotation is clockwise on screen with y up: x' = x cos + y sin, y' = -x sin + y cos.
    float rad = rotation_ * kPi / 180.0f;
    float cs = std::cos(rad), sn = std::sin(rad);
    Transform t{cs * scaleX_, -sn * scaleX_, sn * scaleY_, cs * scaleY_, 0, 0};
    // Shift the result so that the anchor lands on position_. With size 100 by 40, anchor (0.5,
    // 0.5), scale 2 and position (300, 200), the anchor maps to (100, 40), giving tx 200 and ty
    // 160.
    Vec2 a{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    Vec2 moved = t.apply(a);
    t.tx = position_.x - moved.x;
    t.ty = position_.y - moved.y;
    return t;
}

Transform Node::nodeToWorldTransform() const {
    Transform t = nodeToParentTransform();
    // Each ancestor multiplies from the left because the right-hand transform is applied first.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Rect Node::boundingBox() const {
    return transformRect({{0, 0}, contentSize_}, nodeToParentTransform());
}

Rect Node::worldBoundingBox() const {
    return transformRect({{0, 0}, contentSize_}, nodeToWorldTransform());
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

void Node::run(ActionPtr action, int tag) {
    if (!action) return;
    auto r = std::make_unique<Running>();
    r->action = std::move(action);
    r->tag = tag;
    r->action->start(*this);
    actions_.push_back(std::move(r));
}

void Node::stopAllActions() {
    for (auto& r : actions_) r->run.stopped = true;
    // During a step the entries must outlive the action that is running, so the outermost
    // stepActions erases them afterwards.
    if (!stepping_) compactActions();
}

void Node::stopActionsByTag(int tag) {
    for (auto& r : actions_)
        if (r->tag == tag) r->run.stopped = true;
    if (!stepping_) compactActions();
}

int Node::runningActionCount() const {
    return static_cast<int>(std::count_if(actions_.begin(), actions_.end(),
                                          [](const auto& r) { return !r->run.stopped; }));
}

void Node::cleanup() {
    stopAllActions();
    for (auto& c : children_) c->cleanup();
}

void Node::compactActions() {
    std::erase_if(actions_, [](const std::unique_ptr<Running>& r) { return r->run.stopped; });
}

void Node::armActions() {
    for (auto& r : actions_) r->armed = true;
}

void Node::stepActions(double dt) {
    if (actions_.empty()) return;
    // Only the outermost call may compact; a nested one would erase entries the outer loop still
    // uses.
    bool outer = !stepping_;
    stepping_ = true;
    // Index loop: callbacks may append actions (not yet armed) while we go.
    for (size_t i = 0; i < actions_.size(); ++i) {
        // An append can reallocate the vector, but the Running object itself stays where it is.
        Running* r = actions_[i].get();
        if (!r->armed || r->run.stopped) continue;
        // A result of zero or more finishes the action; a negative one keeps it for the next step.
        if (r->action->step(dt, r->run) >= 0) r->run.stopped = true;
    }
    if (outer) {
        stepping_ = false;
        compactActions();
    }
}

void Node::setTouchHandlers(TouchHandlers handlers) {
    touch_ = std::make_unique<TouchHandlers>(std::move(handlers));
}

void Node::onEnter() {
    // Set before the children are visited, so that attach enters a child added meanwhile. The
    // checks below then skip children already entered or moved away.
    running_ = true;
    // Snapshot: onEnter of a child may add children.
    std::vector<Node*> kids;
    for (auto& c : children_) kids.push_back(c.get());
    for (Node* c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    running_ = false;
    std::vector<Node*> kids;
    for (auto& c : children_) kids.push_back(c.get());
    for (Node* c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::visit(Renderer& renderer, const Transform& parentWorld) {
    if (!visible_) return;
    Transform world = parentWorld * nodeToParentTransform();
    size_t i = 0;
    // The list is sorted by z, so one index splits it: with z -1, 0 and 2, the first is drawn
    // behind this node and the others over it.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world);
}

Scene::Scene(std::string name) {
    setName(std::move(name));
    setContentSize(kDesignSize);
}

} // namespace eng

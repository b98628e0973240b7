/*
 * Runs the scenes frame by frame, fades from one to the next through black, and hands touches,
 * back key and switch presses to their nodes. At most two scenes are held: current_, and next_
 * while a fade runs, when both are stepped but input is blocked. Each event collects a flat list
 * of nodes before calling back into them, since a callback may change the tree or replace the
 * scene. Scenes that drop out wait in retired_ until flushRemoved() destroys them, as one of their
 * own callbacks may still be running.
 */
#include "director.h"

#include <algorithm>

#include "action.h"
#include "renderer.h"
#include "trace.h"

namespace eng {

namespace {

// Running nodes of a subtree in draw order (z < 0 children, the node, the rest). Hidden
// subtrees are skipped when `visibleOnly` is set.
void collect(Node& n, std::vector<Node*>& out, bool visibleOnly) {
    if (visibleOnly && !n.isVisible()) return;
    const auto& kids = n.children();
    size_t i = 0;
    // This split relies on children() being sorted by z: the loop stops at the first child with z
    // >= 0, so z values -1, 0, 2 give the first child, the node, then the other two.
    for (; i < kids.size() && kids[i]->zOrder() < 0; ++i) collect(*kids[i], out, visibleOnly);
    out.push_back(&n);
    for (; i < kids.size(); ++i) collect(*kids[i], out, visibleOnly);
}

// Marks a frame step, touch or key under way: what its callbacks retire is destroyed when it ends.
struct Dispatching {
    explicit Dispatching(int& depth) : depth_(depth) { ++depth_; }
    ~Dispatching() { --depth_; }
    int& depth_;
};

} // namespace

void Director::traceLine(const std::string& text) {
    if (trace_) trace_->event(text);
}

void Director::enter(Scene& scene) {
    traceLine("scene " + scene.name());
    scene.onEnter();
}

void Director::retire(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    // A scene that is no longer running gets no second onExit, but cleanup runs either way.
    if (scene->isRunning()) scene->onExit();
    scene->cleanup();
    retired_.push_back(std::move(scene));
}

void Director::flushRemoved() {
    if (current_) current_->flushRemoved();
    if (next_) next_->flushRemoved();
    // Destroying a scene may not retire more, but loop in case a destructor does.
    while (!retired_.empty()) {
        std::vector<std::unique_ptr<Scene>> batch;
        // The swap empties retired_ before any destructor runs, so a scene retired by one joins
        // the fresh list, not the vector being destroyed.
        batch.swap(retired_);
    }
}

void Director::runWithScene(std::unique_ptr<Scene> scene) { replaceScene(std::move(scene), 0); }

void Director::replaceScene(std::unique_ptr<Scene> scene, double seconds) {
    if (!scene) return;
    if (next_) finishTransition();  // a replace during a fade lands the fade first
    // With no scene to fade from, the change is immediate whatever the duration. Past this branch
    // the duration is above 0, which fadeProgress() needs to divide by it.
    if (seconds <= 0 || !current_) {
        retire(std::move(current_));
        current_ = std::move(scene);
        enter(*current_);
        return;
    }
    next_ = std::move(scene);
    fadeDuration_ = seconds;
    fadeElapsed_ = 0;
    enter(*next_);
}

void Director::finishTransition() {
    retire(std::move(current_));
    current_ = std::move(next_);
}

void Director::tick(double dt) {
    Dispatching dispatching(dispatching_);
    ++frames_;
    if (stopped_) return;
    // Snapshot the nodes first: callbacks may add or remove nodes while we step. Removed nodes
    // stay alive until flushRemoved() below and are skipped because they no longer run.
    std::vector<Node*> nodes;
    if (current_) collect(*current_, nodes, false);
    if (next_) collect(*next_, nodes, false);
    // Arming is a separate pass over the whole list before any node is stepped, so an action added
    // by a callback in the loop below has missed this frame's pass.
    for (Node* n : nodes) n->armActions();
    for (Node* n : nodes) {
        if (!n->isRunning()) continue;
        n->stepActions(dt);
        // The node's own actions may just have removed it, hence the second isRunning() check.
        if (n->updateScheduled() && n->isRunning()) n->update(static_cast<float>(dt));
    }
    if (next_) {
        fadeElapsed_ += dt;
        // The tolerance absorbs rounding: thirty steps of 1/60 may sum to just under 0.5, and a
        // half-second fade would otherwise last one frame more.
        if (fadeElapsed_ + kTimeEpsilon >= fadeDuration_) finishTransition();
    }
    flushRemoved();
}

Scene* Director::shownScene() const {
    return next_ && fadeProgress() >= 0.5f ? next_.get() : current_.get();
}

float Director::fadeProgress() const {
    return next_ ? static_cast<float>(std::min(1.0, fadeElapsed_ / fadeDuration_)) : 0;
}

void Director::draw(Renderer& renderer) {
    renderer.beginFrame({0, 0, 0, 255});
    // Fade through black: the old scene darkens over the first half, the new one brightens
    // over the second.
    const float t = fadeProgress();
    if (Scene* shown = shownScene()) shown->visit(renderer, {});
    if (next_) {
        // Darkness peaks at t = 0.5, where shownScene() switches scenes unseen. At t = 0.25 and at
        // t = 0.75 it is 0.5, giving alpha 128.
        float dark = t < 0.5f ? t * 2 : (1 - t) * 2;
        Color black{0, 0, 0, static_cast<uint8_t>(std::lround(std::clamp(dark, 0.0f, 1.0f) * 255))};
        const Size d = kDesignSize;
        Vertex q[4] = {{{0, 0}, {0, 0}, black},
                       {{d.width, 0}, {1, 0}, black},
                       {{d.width, d.height}, {1, 1}, black},
                       {{0, d.height}, {0, 1}, black}};
        renderer.drawQuad(nullptr, q, Blend::Alpha);
    }
    renderer.endFrame();
}

Node* Director::liveTouchOwner() const {
    // The life token is tested before the raw pointer is followed, because the owner may have been
    // destroyed since it claimed the touch.
    if (!touchOwner_ || touchOwnerLife_.expired() || !touchOwner_->isRunning()) return nullptr;
    return touchOwner_;
}

void Director::touchBegan(int id, Vec2 p) {
    Dispatching dispatching(dispatching_);
    if (touchId_ != -1) return;  // one finger at a time
    // The finger is recorded even if the touch is then blocked, so other fingers are ignored until
    // it lifts, and its moves find no owner even once a fade has ended.
    touchId_ = id;
    touchOwner_ = nullptr;
    touchOwnerLife_.reset();
    std::string where = "touch " + traceNum(p.x) + " " + traceNum(p.y);
    if (stopped_ || inTransition() || !current_) {
        traceLine(where + " blocked");
        return;
    }
    std::vector<Node*> nodes;
    collect(*current_, nodes, true);
    std::vector<std::weak_ptr<int>> alive;
    for (Node* n : nodes) alive.push_back(n->lifeToken());
    bool claimed = false;
    // Front to back: the reverse of draw order.
    for (size_t i = nodes.size(); i-- > 0 && !claimed;) {
        // A handler that declined the touch may still have destroyed nodes further down the list.
        if (alive[i].expired()) continue;
        Node* n = nodes[i];
        const TouchHandlers* h = n->touchHandlers();
        if (!h || !h->began || !n->isRunning()) continue;
        if (h->began(p)) {
            claimed = true;
            touchOwner_ = n;
            touchOwnerLife_ = n->lifeToken();
        }
    }
    traceLine(where + (claimed ? " claimed" : " unclaimed"));
    flushRemoved();
}

void Director::touchMoved(int id, Vec2 p) {
    Dispatching dispatching(dispatching_);
    if (id != touchId_ || stopped_ || inTransition()) return;
    if (Node* owner = liveTouchOwner()) {
        if (owner->touchHandlers()->moved) owner->touchHandlers()->moved(p);
        flushRemoved();
    }
}

void Director::touchEnded(int id, Vec2 p) {
    Dispatching dispatching(dispatching_);
    if (id != touchId_) return;
    // The finger is released before any early return; otherwise touchBegan() would refuse every
    // later touch.
    touchId_ = -1;
    Node* owner = liveTouchOwner();
    touchOwner_ = nullptr;
    touchOwnerLife_.reset();
    if (!owner || stopped_ || inTransition()) return;
    if (owner->touchHandlers()->ended) owner->touchHandlers()->ended(p);
    flushRemoved();
}

void Director::backKey() {
    Dispatching dispatching(dispatching_);
    if (stopped_ || inTransition() || !current_) {
        traceLine("key back blocked");
        return;
    }
    traceLine("key back");
    std::vector<Node*> nodes;
    // Hidden nodes hear the key too, and no handler can stop it from reaching the others.
    collect(*current_, nodes, false);
    for (Node* n : nodes)
        if (n->isRunning() && n->backKeyHandler()) n->backKeyHandler()();
    flushRemoved();
}

void Director::switchPressed() {
    Dispatching dispatching(dispatching_);
    if (stopped_ || inTransition() || !current_) {
        traceLine("switch blocked");
        return;
    }
    traceLine("switch");
    std::vector<Node*> nodes;
    collect(*current_, nodes, true);
    std::vector<std::weak_ptr<int>> alive;
    for (Node* n : nodes) alive.push_back(n->lifeToken());
    for (size_t i = nodes.size(); i-- > 0;) {
        if (alive[i].expired() || !nodes[i]->isRunning() || !nodes[i]->switchHandler()) continue;
        // Going front to back, the first handler that returns true keeps the press from the nodes
        // behind it.
        if (nodes[i]->switchHandler()()) break;
    }
    flushRemoved();
}

void Director::end() {
    retire(std::move(next_));
    retire(std::move(current_));
    // Inside a callback the scenes stay in retired_, and the flush at the end of the running event
    // destroys them.
    if (dispatching_ == 0) flushRemoved();
}

} // namespace eng

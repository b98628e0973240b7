/*
 * Builds the timed changes that run on scene nodes, such as moves, fades and callbacks, and the
 * groups that order them. start() binds an action to a node, then step(dt) returns -1 while it
 * runs or, once finished, the unused part of dt. Groups rely on that result to pass spare time to
 * the next action within the same frame. They test run.stopped after a child's step and then give
 * up at once. Progress lives in the action, so reuse needs a fresh start() and a second runner
 * needs a clone().
 */
#include "action.h"

#include <algorithm>
#include <limits>

namespace eng {

namespace {

/// An action with a duration that maps elapsed time to progress 0..1.
class Interval : public Action {
public:
    explicit Interval(double d) : duration_(std::max(0.0, d)) {}
    double duration() const override { return duration_; }
    // Action::start comes first because begin() reads target_. Clearing elapsed_ lets Repeat run
    // the same object again.
    void start(Node& target) override {
        Action::start(target);
        elapsed_ = 0;
        begin();
    }
    double step(double dt, ActionRun&) override {
        elapsed_ += dt;
        // The tolerance ends the action in this frame when summed frame times fall just short of
        // duration_. The remainder is clamped because a negative result would read as still
        // running. A zero duration also ends here, before the division below.
        if (elapsed_ + kTimeEpsilon >= duration_) {
            apply(1.0f);
            return std::max(0.0, elapsed_ - duration_);
        }
        apply(static_cast<float>(elapsed_ / duration_));
        return -1;
    }

protected:
    /// Reads start values from target_.
    virtual void begin() {}
    /// Sets the target's state at progress t (t = 1 is the exact end value).
    virtual void apply(float t) = 0;
    double duration_;
    double elapsed_ = 0;
};

// Returns b itself at the end, since a + (b - a) can miss b by a rounding error.
float lerp(float a, float b, float t) { return t >= 1.0f ? b : a + (b - a) * t; }

// Relative moves add up: a move-by carries over any change made to the position while it runs
// (another move, or setPosition), so a bobbing hint hand can be placed elsewhere and keeps
// bobbing there, and a shake during a move leaves the node where the move takes it.
class MoveBy : public Interval {
public:
    MoveBy(double d, Vec2 delta) : Interval(d), delta_(delta) {}
    ActionPtr clone() const override { return std::make_unique<MoveBy>(duration_, delta_); }
    void begin() override { from_ = last_ = target_->position(); }
    // The present position less last_ is what others moved the node by. With from_ at x = 0 and a
    // delta of 10, half way sets 5; if the node is then put at 25, from_ becomes 20 and the move
    // ends at 30.
    void apply(float t) override {
        from_ += target_->position() - last_;
        last_ = from_ + delta_ * t;
        target_->setPosition(last_);
    }

protected:
    Vec2 delta_, from_, last_;
};

/// A move by the distance from the start to `to`, measured when the move starts.
class MoveTo : public MoveBy {
public:
    MoveTo(double d, Vec2 to) : MoveBy(d, {}), to_(to) {}
    ActionPtr clone() const override { return std::make_unique<MoveTo>(duration_, to_); }
    // The base must read from_ before the distance can be taken. An outside change during the move
    // shifts its end too, so the node then stops away from to_.
    void begin() override {
        MoveBy::begin();
        delta_ = to_ - from_;
    }

private:
    Vec2 to_;
};

class ScaleTo : public Interval {
public:
    ScaleTo(double d, float sx, float sy) : Interval(d), sx_(sx), sy_(sy) {}
    ActionPtr clone() const override { return std::make_unique<ScaleTo>(duration_, sx_, sy_); }
    void begin() override { fx_ = target_->scaleX(); fy_ = target_->scaleY(); }
    void apply(float t) override { target_->setScale(lerp(fx_, sx_, t), lerp(fy_, sy_, t)); }

private:
    float sx_, sy_, fx_ = 1, fy_ = 1;
};

class RotateTo : public Interval {
public:
    RotateTo(double d, float deg) : Interval(d), to_(deg) {}
    ActionPtr clone() const override { return std::make_unique<RotateTo>(duration_, to_); }
    void begin() override { from_ = target_->rotation(); }
    // Blends the plain numbers with no wrap at 360: from 350 to 10 it turns back through 180, not
    // forward by 20.
    void apply(float t) override { target_->setRotation(lerp(from_, to_, t)); }

private:
    float to_, from_ = 0;
};

class RotateBy : public Interval {
public:
    RotateBy(double d, float deg) : Interval(d), by_(deg) {}
    ActionPtr clone() const override { return std::make_unique<RotateBy>(duration_, by_); }
    void begin() override { from_ = target_->rotation(); }
    // Counts from the angle read at the start, so unlike MoveBy it overwrites a rotation set by
    // others meanwhile.
    void apply(float t) override { target_->setRotation(from_ + by_ * t); }

private:
    float by_, from_ = 0;
};

class FadeTo : public Interval {
public:
    FadeTo(double d, uint8_t to) : Interval(d), to_(to) {}
    ActionPtr clone() const override { return std::make_unique<FadeTo>(duration_, to_); }
    void begin() override { from_ = target_->opacity(); }
    // Rounds instead of truncating: from 255 to 128, half way is 191.5 and gives 192.
    void apply(float t) override {
        target_->setOpacity(static_cast<uint8_t>(std::lround(lerp(from_, to_, t))));
    }

private:
    uint8_t to_;
    float from_ = 255;
};

class TintTo : public Interval {
public:
    TintTo(double d, Color to) : Interval(d), to_(to) {}
    ActionPtr clone() const override { return std::make_unique<TintTo>(duration_, to_); }
    void begin() override { from_ = target_->color(); }
    // Only red, green and blue are blended; the alpha passed on is 255 whatever to_ holds.
    void apply(float t) override {
        auto ch = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(lerp(a, b, t))); };
        target_->setColor({ch(from_.r, to_.r), ch(from_.g, to_.g), ch(from_.b, to_.b), 255});
    }

private:
    Color to_, from_;
};

class Tween : public Interval {
public:
    Tween(double d, std::function<void(float)> progress) : Interval(d), progress_(std::move(progress)) {}
    ActionPtr clone() const override { return std::make_unique<Tween>(duration_, progress_); }
    void apply(float t) override { progress_(t); }

private:
    std::function<void(float)> progress_;
};

class Wait : public Interval {
public:
    explicit Wait(double d) : Interval(d) {}
    ActionPtr clone() const override { return std::make_unique<Wait>(duration_); }
    void apply(float) override {}
};

/// A zero-length step: runs once and hands all of dt on.
class Instant : public Action {
public:
    explicit Instant(std::function<void(Node&)> fn) : fn_(std::move(fn)) {}
    ActionPtr clone() const override { return std::make_unique<Instant>(fn_); }
    double duration() const override { return 0; }
    double step(double dt, ActionRun&) override {
        fn_(*target_);
        return dt;
    }

private:
    std::function<void(Node&)> fn_;
};

class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> steps) : steps_(std::move(steps)) {}
    ActionPtr clone() const override {
        std::vector<ActionPtr> copy;
        for (const auto& s : steps_) copy.push_back(s->clone());
        return std::make_unique<Sequence>(std::move(copy));
    }
    double duration() const override {
        double d = 0;
        for (const auto& s : steps_) d += s->duration();
        return d;
    }
    // No child starts here. Each starts when its turn comes, so it reads the values the one before
    // it left on the node.
    void start(Node& target) override {
        Action::start(target);
        index_ = 0;
        begun_ = false;
    }
    double step(double dt, ActionRun& run) override {
        // One frame can pass through several steps. With a wait of 0.1 s, then a move of 0.5 s, a
        // dt of 0.25 leaves 0.15 after the wait, and the move starts and gets 0.3 of its way.
        while (index_ < steps_.size()) {
            if (!begun_) {
                steps_[index_]->start(*target_);
                begun_ = true;
            }
            double left = steps_[index_]->step(dt, run);
            if (run.stopped || left < 0) return -1;
            dt = left;
            ++index_;
            begun_ = false;
        }
        return dt;
    }

private:
    std::vector<ActionPtr> steps_;
    size_t index_ = 0;
    bool begun_ = false;
};

class Spawn : public Action {
public:
    // left_ takes its size from the member parts_, as the parameter is already moved from; parts_
    // must therefore stay declared before left_.
    explicit Spawn(std::vector<ActionPtr> parts) : parts_(std::move(parts)), left_(parts_.size()) {}
    ActionPtr clone() const override {
        std::vector<ActionPtr> copy;
        for (const auto& p : parts_) copy.push_back(p->clone());
        return std::make_unique<Spawn>(std::move(copy));
    }
    double duration() const override {
        double d = 0;
        for (const auto& p : parts_) d = std::max(d, p->duration());
        return d;
    }
    void start(Node& target) override {
        Action::start(target);
        for (auto& p : parts_) p->start(target);
        // -1 marks a part as running; the zeros from construction would count as finished and the
        // part would not be stepped.
        std::fill(left_.begin(), left_.end(), -1.0);
    }
    double step(double dt, ActionRun& run) override {
        bool all = true;
        double least = std::numeric_limits<double>::max();
        for (size_t i = 0; i < parts_.size(); ++i) {
            // A finished part is skipped in later frames, so its callback or end value is not
            // applied again while longer parts run.
            if (left_[i] < 0) left_[i] = parts_[i]->step(dt, run);
            if (run.stopped) return -1;
            if (left_[i] < 0) all = false;
            else least = std::min(least, left_[i]);
        }
        if (!all) return -1;
        return parts_.empty() ? dt : least;
    }

private:
    std::vector<ActionPtr> parts_;
    std::vector<double> left_;  // left-over of each finished part, -1 while it runs
};

class Repeat : public Action {
public:
    /// times < 0 repeats forever.
    Repeat(int times, ActionPtr inner) : times_(times), inner_(std::move(inner)) {}
    ActionPtr clone() const override { return std::make_unique<Repeat>(times_, inner_->clone()); }
    double duration() const override {
        return times_ < 0 ? std::numeric_limits<double>::infinity() : times_ * inner_->duration();
    }
    void start(Node& target) override {
        Action::start(target);
        done_ = 0;
        if (times_ != 0) inner_->start(target);
    }
    // Time left by one round feeds the next: a body of 0.25 s given a dt of 0.6 runs twice and
    // starts a third round with 0.1. The count is tested before the restart, so the body is not
    // started after its last round. A zero-length body repeated 3 times takes three frames.
    double step(double dt, ActionRun& run) override {
        while (times_ < 0 || done_ < times_) {
            double left = inner_->step(dt, run);
            if (run.stopped || left < 0) return -1;
            ++done_;
            dt = left;
            if (times_ >= 0 && done_ >= times_) break;
            inner_->start(*target_);
            // A zero-length body repeats once a frame instead of spinning.
            if (inner_->duration() <= 0) return -1;
        }
        return dt;
    }

private:
    int times_;
    ActionPtr inner_;
    int done_ = 0;
};

} // namespace

ActionPtr moveTo(double s, Vec2 to) { return std::make_unique<MoveTo>(s, to); }
ActionPtr moveBy(double s, Vec2 d) { return std::make_unique<MoveBy>(s, d); }
ActionPtr scaleTo(double s, float k) { return std::make_unique<ScaleTo>(s, k, k); }
ActionPtr scaleTo(double s, float sx, float sy) { return std::make_unique<ScaleTo>(s, sx, sy); }
ActionPtr rotateTo(double s, float deg) { return std::make_unique<RotateTo>(s, deg); }
ActionPtr rotateBy(double s, float deg) { return std::make_unique<RotateBy>(s, deg); }
ActionPtr fadeIn(double s) { return std::make_unique<FadeTo>(s, 255); }
ActionPtr fadeOut(double s) { return std::make_unique<FadeTo>(s, 0); }
ActionPtr fadeTo(double s, uint8_t o) { return std::make_unique<FadeTo>(s, o); }
ActionPtr tintTo(double s, Color c) { return std::make_unique<TintTo>(s, c); }
ActionPtr tween(double s, std::function<void(float)> progress) { return std::make_unique<Tween>(s, std::move(progress)); }
ActionPtr wait(double s) { return std::make_unique<Wait>(s); }
ActionPtr call(std::function<void()> fn) {
    return std::make_unique<Instant>([fn = std::move(fn)](Node&) { fn(); });
}
ActionPtr show() { return std::make_unique<Instant>([](Node& n) { n.setVisible(true); }); }
ActionPtr hide() { return std::make_unique<Instant>([](Node& n) { n.setVisible(false); }); }
ActionPtr seq(std::vector<ActionPtr> steps) { return std::make_unique<Sequence>(std::move(steps)); }
ActionPtr spawn(std::vector<ActionPtr> parts) { return std::make_unique<Spawn>(std::move(parts)); }
// A negative n is raised to 0, since Repeat takes a negative count as forever.
ActionPtr repeat(int n, ActionPtr a) { return std::make_unique<Repeat>(std::max(0, n), std::move(a)); }
// Never reports an end, so a step placed after it in a seq is not reached and a spawn holding it
// does not finish.
ActionPtr forever(ActionPtr a) { return std::make_unique<Repeat>(-1, std::move(a)); }

} // namespace eng

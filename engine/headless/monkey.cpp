#include "monkey.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <ostream>
#include <random>
#include <vector>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/host.h"
#include "engine/menu.h"
#include "engine/renderer.h"

namespace eng::headless {

namespace {

constexpr int64_t kDrawEvery = 1800;  // frames between draws (30 s of game time)
constexpr Rect kScreen{{0, 0}, kDesignSize};

// Something on screen a finger may aim at: its box in design space, clipped to the screen.
struct Target {
    Rect box;
    int weight = 1;  ///< how often it is picked against the rest
};

// The visible nodes of the scene that have a size on screen. Enabled buttons and things that
// move (a bobbing hint hand, a tool flying back) catch the eye: a button is picked eight times
// as often as a still picture, a moving thing three times.
void collectTargets(const Node& node, std::vector<Target>& out) {
    for (const auto& child : node.children()) {
        if (!child->isVisible()) continue;  // a hidden node hides its subtree
        Rect box = child->worldBoundingBox();
        auto* button = dynamic_cast<const ImageButton*>(child.get());
        bool hasArea = box.size.width > 0 && box.size.height > 0 && box.intersects(kScreen);
        if (hasArea && (!button || button->isEnabled())) {
            float x0 = std::max(box.minX(), 0.0f), y0 = std::max(box.minY(), 0.0f);
            float x1 = std::min(box.maxX(), kScreen.maxX()), y1 = std::min(box.maxY(), kScreen.maxY());
            int weight = button ? 8 : child->runningActionCount() > 0 ? 3 : 1;
            out.push_back({{{x0, y0}, {x1 - x0, y1 - y0}}, weight});
        }
        collectTargets(*child, out);
    }
}

class Monkey {
public:
    Monkey(Host& host, Application& app, int64_t events, uint32_t seed, Renderer* renderer)
        : host_(host), loop_(host.engine(), app), renderer_(renderer), budget_(events), rng_(seed) {}

    MonkeyReport run() {
        try {
            noteScene();
            while (report_.events < budget_ && report_.failure.empty()) act();
        } catch (const std::exception& e) {
            report_.failure = std::string("exception: ") + e.what();
        }
        return report_;
    }

private:
    Director& director() { return host_.engine().director; }

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            loop_.frame(kFrameSeconds);
            ++report_.frames;
            noteScene();
            if (renderer_ && !loop_.inBackground() && report_.frames % kDrawEvery == 0) director().draw(*renderer_);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            if (!director().runningScene()) report_.failure = "no scene is running";
            if (ms > report_.longestStepMs) {
                report_.longestStepMs = ms;
                report_.longestScene = sceneName();
            }
        }
    }

    // The scene in front: the incoming one during a transition.
    Scene* frontScene() {
        Director& d = director();
        return d.enteringScene() ? d.enteringScene() : d.runningScene();
    }
    std::string sceneName() {
        Scene* s = frontScene();
        return s ? s->name() : "(none)";
    }

    // Counts a scene each time a new one starts to run.
    void noteScene() {
        Scene* now = frontScene();
        if (now && now != lastScene_) ++report_.scenes[now->name()];
        lastScene_ = now;
    }

    // A point on something the running scene shows, and now and then anywhere on the screen.
    Vec2 aim() {
        std::vector<Target> targets;
        if (Scene* s = director().runningScene()) collectTargets(*s, targets);
        if (targets.empty() || uniform(0, 19) == 0)
            return {uniform(0.0f, kDesignSize.width), uniform(0.0f, kDesignSize.height)};
        int weight = 0;
        for (const Target& t : targets) weight += t.weight;
        int pick = uniform(0, weight - 1);
        const Target* chosen = &targets.back();
        for (const Target& t : targets) {
            pick -= t.weight;
            if (pick < 0) {
                chosen = &t;
                break;
            }
        }
        const Rect& b = chosen->box;
        return {uniform(b.minX(), b.maxX()), uniform(b.minY(), b.maxY())};
    }

    bool spend() { return report_.events++ < budget_; }

    void down(Vec2 p) { if (spend()) director().touchBegan(0, p); }
    void move(Vec2 p) { if (spend()) director().touchMoved(0, p); }
    // The finger always lifts, even past the budget, so no touch is left hanging.
    void up(Vec2 p) {
        ++report_.events;
        director().touchEnded(0, p);
    }

    void act() {
        int roll = uniform(0, 999);
        if (roll < 400) {  // tap
            Vec2 p = aim();
            down(p);
            frames(uniform(1, 3));
            up(p);
            frames(1);
        } else if (roll < 750) {  // drag from one thing to another
            Vec2 from = aim(), to = aim();
            down(from);
            frames(1);
            int steps = uniform(2, 30);
            for (int i = 1; i <= steps && report_.events < budget_; ++i) {
                move(from + (to - from) * (float(i) / float(steps)));
                frames(1);
            }
            up(to);
            frames(1);
        } else if (roll < 900) {  // rub back and forth on one thing
            Vec2 c = aim();
            Vec2 d{uniform(-30.0f, 30.0f), uniform(-30.0f, 30.0f)};
            down(c);
            frames(1);
            int moves = uniform(4, 80);
            for (int i = 0; i < moves && report_.events < budget_; ++i) {
                move(i % 2 == 0 ? c + d : c - d);
                frames(1);
            }
            up(c);
            frames(1);
        } else if (roll < 995) {  // let the game run: transitions, the loading bar, sequences
            frames(uniform(1, 120));
        } else if (roll < 998) {  // rare, so that a room gets time to be finished
            if (spend()) director().backKey();
            frames(1);
        } else {
            if (spend()) loop_.enterBackground();
            frames(uniform(0, 10));
            ++report_.events;  // always come back
            loop_.enterForeground();
            frames(1);
        }
    }

    Host& host_;
    FrameLoop loop_;
    Renderer* renderer_;
    int64_t budget_;
    std::mt19937 rng_;
    MonkeyReport report_;
    Scene* lastScene_ = nullptr;
};

} // namespace

MonkeyReport runMonkey(Host& host, Application& app, int64_t events, uint32_t seed, Renderer* renderer) {
    return Monkey(host, app, events, seed, renderer).run();
}

void printMonkeyReport(const MonkeyReport& r, uint32_t seed, std::ostream& out) {
    out << "monkey: " << r.events << " events from seed " << seed << ", " << r.frames << " frames\n";
    out << "monkey: scenes";
    for (const auto& [name, count] : r.scenes) out << " " << name << " " << count;
    out << "\nmonkey: longest frame step " << r.longestStepMs << " ms (" << r.longestScene << ")\n";
    if (!r.failure.empty()) out << "monkey: FAILED: " << r.failure << "\n";
}

} // namespace eng::headless

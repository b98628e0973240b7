#pragma once
// A test engine whose pack holds every file of the asset manifest, images at their manifest
// sizes, so the game's hit tests see real sizes and a file the manifest lacks fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/manifest.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "game/app/game_application.h"
#include "game/levels/frame/room_kit.h"
#include "tests/support/test_engine.h"

/// One row of a room's layout table: an object's number, image, place, z-order, whether it is
/// shown, and its scale.
struct LayoutRow {
    int n;
    const char* image;
    eng::Vec2 at;
    int z;
    bool visible;
    float scale;
};

/// Checks every row against the sprite that `object(n)` gives (places to within 0.01 point).
template <class Lookup>
void expectLayout(const std::vector<LayoutRow>& rows, Lookup object) {
    for (const LayoutRow& e : rows) {
        eng::Sprite* s = object(e.n);
        ASSERT_NE(s, nullptr) << e.n;
        EXPECT_EQ(s->imageFile(), e.image) << e.n;
        EXPECT_NEAR(s->position().x, e.at.x, 0.01) << e.n;
        EXPECT_NEAR(s->position().y, e.at.y, 0.01) << e.n;
        EXPECT_EQ(s->zOrder(), e.z) << e.n;
        EXPECT_EQ(s->isVisible(), e.visible) << e.n;
        EXPECT_FLOAT_EQ(s->scale(), e.scale) << e.n;
    }
}

/// Whether hint `hint` shows by `target`: it is visible and its box, grown by `reach` points on
/// every side, meets the target's box (the hand just below, above or on what it points at).
inline bool hintBy(const eng::Sprite* hint, const eng::Sprite* target, float reach = 40) {
    const eng::Rect h = hint->boundingBox();
    const eng::Rect grown{{h.minX() - reach, h.minY() - reach}, {h.size.width + 2 * reach, h.size.height + 2 * reach}};
    return hint->isVisible() && grown.intersects(target->boundingBox());
}

/// The trace line of a touch that began at p: "touch X Y claimed" and the like.
inline std::string touchEvent(eng::Vec2 p, const char* how) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "touch %g %g %s", p.x, p.y, how);
    return buf;
}

/// Frames from a touch's last frame to the one where a room's idle hint shows (4 s).
inline constexpr int kIdleFrames = 4 * 60;

class GameTest : public ::testing::Test {
protected:
    /// A loadable particle file: every emitter of the pack becomes one of these.
    static constexpr const char* kSmallEmitter =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>maxParticles</key><real>10</real><key>duration</key><real>-1</real>"
        "<key>particleLifespan</key><real>1</real></dict></plist>";

    GameTest() {
        std::ostringstream errors;
        auto manifest = eng::loadManifestDir(std::string(SOURCE_DIR) + "/assets/manifest", errors);
        EXPECT_TRUE(manifest) << errors.str();
        if (manifest)
            for (const eng::ManifestEntry& e : *manifest) {
                if (e.kind == eng::ManifestEntry::Kind::Image) te.addImage(e.file, e.width, e.height);
                else if (e.kind == eng::ManifestEntry::Kind::Particles) te.addFile(e.file, kSmallEmitter);
                else te.addFile(e.file);
            }
        te.assets.onMissing = [this](const std::string& file) { missing.push_back(file); };
        game::setMusicState(1);
    }
    ~GameTest() override {
        std::sort(missing.begin(), missing.end());
        missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
        EXPECT_TRUE(missing.empty()) << "files the manifest lacks: " << ::testing::PrintToString(missing);
    }

    eng::Director& director() { return te.director; }
    eng::Scene* scene() { return te.director.runningScene(); }
    /// The game's layer of the running scene (its first child), as T.
    template <class T>
    T* layer() {
        eng::Scene* s = scene();
        return s && !s->children().empty() ? dynamic_cast<T*>(s->children().front().get()) : nullptr;
    }
    /// Frames stepped since the engine was made.
    int frame() { return static_cast<int>(te.director.frames()); }

    /// A touch that begins and ends at p within one frame, as a finger tap.
    void tap(eng::Vec2 p) {
        te.director.touchBegan(0, p);
        te.frames(1);
        te.director.touchEnded(0, p);
        te.frames(1);
    }

    /// A hint placed at `at` (moved just inside the screen where it would stick out) shows and
    /// bobs on from there: it stays within its 10 points of bob of it.
    void expectHintAt(const eng::Sprite* hint, eng::Vec2 at) {
        const eng::Size size{hint->contentSize().width * hint->scale(), hint->contentSize().height * hint->scale()};
        const eng::Vec2 kept =
            game::keptOnScreen({{at.x - size.width / 2, at.y - size.height / 2}, size}, at, eng::kDesignSize);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_FLOAT_EQ(hint->position().x, kept.x);
        EXPECT_NEAR(hint->position().y, kept.y, 10.01f);
    }

    /// Touch began at p, then one frame; returns whether a listener claimed it.
    bool down(eng::Vec2 p) {
        const size_t mark = traceMark();
        te.director.touchBegan(0, p);
        te.frames(1);
        return count(touchEvent(p, "claimed"), mark) == 1;
    }
    /// The touch moved to p, then one frame.
    void move(eng::Vec2 p) {
        te.director.touchMoved(0, p);
        te.frames(1);
    }
    /// Touch ended at p, then one frame.
    void up(eng::Vec2 p) {
        te.director.touchEnded(0, p);
        te.frames(1);
    }
    /// A finger that goes down at `from`, moves to `to` in `steps` moves a frame apart and lifts.
    void drag(eng::Vec2 from, eng::Vec2 to, int steps = 10) {
        down(from);
        for (int i = 1; i <= steps; ++i) move(from + (to - from) * (float(i) / steps));
        up(to);
    }

    /// Trace lines without their times, from line `from` on.
    std::vector<std::string> events(size_t from = 0) {
        std::vector<std::string> out;
        std::istringstream in(te.traceText());
        std::string line;
        for (size_t i = 0; std::getline(in, line); ++i)
            if (i >= from) out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }
    /// Trace lines with their times ("1.500 sfx m_btn.mp3").
    std::vector<std::string> timedEvents() {
        std::vector<std::string> out;
        std::istringstream in(te.traceText());
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    size_t traceMark() { return events().size(); }
    int count(const std::string& event, size_t from = 0) {
        auto ev = events(from);
        return static_cast<int>(std::count(ev.begin(), ev.end(), event));
    }
    /// The trace time of the first `event`, or -1.
    double timeOf(const std::string& event) {
        for (const std::string& line : timedEvents())
            if (line.substr(line.find(' ') + 1) == event) return std::stod(line);
        return -1;
    }

    testing_engine::TestEngine te;
    std::vector<std::string> missing;
};

/// Whether two places are the same to within 0.01 point.
inline bool near(eng::Vec2 a, eng::Vec2 b) { return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f; }

/// A room's tests: `room` runs from the scene's first frame on.
template <class Room>
class RoomTest : public GameTest {
protected:
    void SetUp() override {
        director().runWithScene(Room::createScene());
        room = layer<Room>();
        ASSERT_NE(room, nullptr);
        te.frames(1);
    }
    eng::Sprite* obj(int n) { return room->objectSprite[n]; }
    bool shown(int n) { return obj(n)->isVisible(); }
    /// Steps `s` seconds of frames.
    void seconds(double s) { te.frames(static_cast<int>(std::lround(s * eng::kFramesPerSecond))); }

    Room* room = nullptr;
};

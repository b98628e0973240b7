// Things that wait off screen before they slide in (and things that have left) wait where no screen
// from 4:3 to 2.2:1 shows them. Every playthrough is played on the real pack; after every frame,
// each shown picture wholly outside the safe area but inside what those screens show must not stay
// put there longer than kWaitFrames (sliding through is fine; so is a scene fading out, whose
// actions a button has stopped).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "engine/headless/runner.h"
#include "engine/menu.h"
#include "engine/renderer.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "game/app/entry.h"

using namespace eng;

namespace {

constexpr int kWaitFrames = 10;
// What a 2.2:1 screen shows beside the safe area, and what a 4:3 one shows above and below it.
constexpr Rect kWideBand{{-156, 0}, {1408, 640}};
constexpr Rect kTallBand{{0, -91}, {1096, 822}};

bool overlaps(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// A shot that is drawn nowhere: the scripts' shots change nothing here.
struct NoShots : headless::ShotCanvas, Renderer {
    Renderer& renderer() override { return *this; }
    bool savePng(const std::string&) override { return true; }
    void beginFrame(Color) override {}
    void drawQuad(const Texture*, const Vertex (&)[4], Blend) override {}
    void endFrame() override {}
};

// Pictures seen beside the safe area and how long each has stayed where it is.
class Watch {
public:
    void frame(const Node& scene, int64_t n) {
        std::set<const Node*> now;
        look(scene, n, now);
        std::erase_if(still_, [&now](const auto& e) { return !now.count(e.first); });
    }
    std::set<std::string> found;  // "picture at x y" of each that waited in sight

private:
    struct Still { Vec2 at; int frames = 0; };
    void look(const Node& n, int64_t frame, std::set<const Node*>& now) {
        if (!n.isVisible()) return;
        for (const auto& c : n.children()) look(*c, frame, now);
        std::string file;
        if (auto* s = dynamic_cast<const Sprite*>(&n)) file = s->imageFile();
        if (auto* b = dynamic_cast<const ImageButton*>(&n); b && b->normalTexture()) file = b->normalTexture()->name;
        if (file.empty() || n.opacity() == 0 || n.contentSize().width <= 0) return;
        const Rect box = transformRect({{0, 0}, n.contentSize()}, n.nodeToWorldTransform());
        if (overlaps(box, {{0, 0}, kDesignSize}) || !(overlaps(box, kWideBand) || overlaps(box, kTallBand))) return;
        now.insert(&n);
        Still& s = still_[&n];
        s.frames = s.at == box.origin ? s.frames + 1 : 0;
        s.at = box.origin;
        if (s.frames == kWaitFrames) {
            std::ostringstream where;
            where << file << " at " << box.minX() << ".." << box.maxX() << " x " << box.minY() << ".." << box.maxY()
                  << " (frame " << frame << ")";
            found.insert(where.str());
        }
    }
    std::map<const Node*, Still> still_;
};

class Waiting : public ::testing::TestWithParam<std::string> {};

TEST_P(Waiting, NothingWaitsInSightBesideTheSafeArea) {
    SdlImageDecoder decoder;
    Watch watch;
    int64_t frames = 0;
    headless::RunnerPlatform platform{decoder, [](int, int) { return std::make_unique<NoShots>(); }, [&] {
                                          Director& d = engine().director;
                                          ++frames;
                                          if (d.runningScene() && !d.inTransition()) watch.frame(*d.runningScene(), frames);
                                      }};
    headless::RunnerOptions options;
    options.script = std::string(SOURCE_DIR) + "/tests/scripts/" + GetParam() + ".script";
    options.host.assetsDir = ASSET_PACK_DIR;
    // A script's saved values (one-switch play) start from a fresh copy of its NAME.prefs.
    const std::filesystem::path prefs = std::string(SOURCE_DIR) + "/tests/scripts/" + GetParam() + ".prefs";
    if (std::filesystem::exists(prefs)) {
        options.host.prefsFile = ::testing::TempDir() + GetParam() + ".prefs";
        std::filesystem::copy_file(prefs, options.host.prefsFile, std::filesystem::copy_options::overwrite_existing);
    }
    std::ostringstream err;
    ASSERT_EQ(headless::runHeadless(options, platform, [] { nativeInit(); return application(); }, err),
              headless::kOk)
        << err.str();
    EXPECT_TRUE(watch.found.empty()) << ::testing::PrintToString(watch.found);
}

std::vector<std::string> playthroughs() {
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/tests/scripts"))
        if (f.path().extension() == ".script") names.push_back(f.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Playthroughs, Waiting, ::testing::ValuesIn(playthroughs()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace

// The look check: a few screens shot headless through the software renderer and compared with
// golden pictures, so that a change of the art is seen and accepted on purpose.
//
// Goldens are stored at a quarter of the screen's size (274 x 160 for the 1096 x 640 design size):
// each of their pixels is the average of a 4 x 4 block of the shot. Besides the design size, a
// few screens are shot at the shapes of a 19.5:9 phone, a 16:10 and a 4:3 tablet (the safe area at
// 1:1, the scene drawn past it). A shot matches when no more than kMaxDifferingShare of
// its pixels differ from the golden by more than kChannelTolerance in any channel.
//
// To accept new art: TIDYHOME_UPDATE_GOLDENS=1 build/release/tests/look_tests
// (rewrites tests/look/golden/*.png; look at them before committing).
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kScale = 4;
constexpr int kChannelTolerance = 24;        // of 255, per channel, after the 4 x 4 averaging
constexpr double kMaxDifferingShare = 0.01;  // of the golden's pixels

const fs::path kGoldenDir = fs::path(SOURCE_DIR) / "tests/look/golden";

/// One screen: the playthrough it is reached by and the first line of that script it is not
/// played to (its own shot line, or the step after the screen); an empty script is the menus.
/// Shot at width x height pixels (a multiple of kScale each).
struct Screen {
    const char* name;
    const char* script;
    const char* stopAt;
    int width = 1096, height = 640;
};

// The shapes: a 19.5:9 phone, a 16:10 tablet, a 4:3 tablet, each with the safe area at 1:1.
constexpr int kPhoneWidth = 1388, kTablet16x10Height = 684, kTablet4x3Height = 820;

void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

const Screen kScreens[] = {
    {"home", "", ""},
    {"room_list", "", ""},
    {"balcony_vase", "balcony", "# the digger"},
    {"bathroom_sink", "bathroom", "shot bathroom_5_sink.png"},
    {"clothes_washing_pouring", "clothes_washing", "shot clothes_washing_5_pouring.png"},
    {"kitchen_sink", "kitchen", "shot kitchen_7_soap.png"},
    {"room_cleaning_lamp", "room_cleaning", "shot room_cleaning_4_bulb_light.png"},
    {"tv_lounge_television", "tv_lounge", "# The screwdriver on the panel"},
    {"popup", "clothes_washing", "shot clothes_washing_10_popup.png"},
    {"phone_home", "", "", kPhoneWidth, 640},
    {"phone_room_list", "", "", kPhoneWidth, 640},
    {"phone_balcony_vase", "balcony", "# the digger", kPhoneWidth, 640},
    {"tablet16x10_home", "", "", 1096, kTablet16x10Height},
    {"tablet16x10_room_list", "", "", 1096, kTablet16x10Height},
    {"tablet16x10_kitchen_sink", "kitchen", "shot kitchen_7_soap.png", 1096, kTablet16x10Height},
    {"tablet4x3_home", "", "", 1096, kTablet4x3Height},
    {"tablet4x3_room_list", "", "", 1096, kTablet4x3Height},
    {"tablet4x3_bathroom_sink", "bathroom", "shot bathroom_5_sink.png", 1096, kTablet4x3Height},
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The script that plays to the screen and shoots it into `shotFile`; "" when the stop line is
// not in the playthrough. Its own shots are left out: they change nothing on the screen.
std::string lookScript(const Screen& screen, const std::string& shotFile) {
    if (!*screen.script) {
        std::string menus = "wait 3\n";
        if (std::string(screen.name).ends_with("room_list")) menus += "tap 720 235\nwait 4\n";
        return menus + "shot " + shotFile + "\n";
    }
    std::istringstream in(readAll(fs::path(SOURCE_DIR) / "tests/scripts" / (std::string(screen.script) + ".script")));
    std::string out, line;
    while (std::getline(in, line)) {
        if (line.find(screen.stopAt) != std::string::npos) return out + "shot " + shotFile + "\n";
        if (!line.starts_with("shot ")) out += line + "\n";
    }
    return "";
}

int runHeadless(const std::string& script, const Screen& screen, const TempDir& dir) {
    std::vector<std::string> args = {TIDYHOME_BIN, "--headless", "--script", script, "--assets", ASSET_PACK_DIR,
                                     "--screen", std::to_string(screen.width) + "x" + std::to_string(screen.height)};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, dir.file("run.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, dir.file("run.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

std::optional<Picture> load(const fs::path& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return std::nullopt;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (!s) return std::nullopt;
    Picture p{s->w, s->h, {}};
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
        p.rgb.insert(p.rgb.end(), row, row + size_t(s->w) * 3);
    }
    SDL_FreeSurface(s);
    return p;
}

// Each pixel the average of a kScale x kScale block.
Picture shrink(const Picture& full) {
    Picture small{full.width / kScale, full.height / kScale, {}};
    small.rgb.resize(size_t(small.width) * small.height * 3);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < kScale; ++dy)
                    for (int dx = 0; dx < kScale; ++dx) sum += full.at(x * kScale + dx, y * kScale + dy)[c];
                small.rgb[(size_t(y) * small.width + x) * 3 + c] = uint8_t((sum + kScale * kScale / 2) / (kScale * kScale));
            }
    return small;
}

bool save(const Picture& p, const fs::path& file) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(p.rgb.data()), p.width, p.height, 24,
                                                        p.width * 3, SDL_PIXELFORMAT_RGB24);
    bool ok = s && IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

class Look : public ::testing::TestWithParam<Screen> {};

TEST_P(Look, MatchesItsGolden) {
    const Screen& screen = GetParam();
    TempDir dir;
    std::string script = lookScript(screen, dir.file("shot.png"));
    ASSERT_FALSE(script.empty()) << screen.script << ".script has no line '" << screen.stopAt << "' any more";
    dir.write("look.script", script);
    ASSERT_EQ(runHeadless(dir.file("look.script"), screen, dir), 0) << readAll(dir.file("run.err"));
    auto shot = load(dir.file("shot.png"));
    ASSERT_TRUE(shot && shot->width == screen.width && shot->height == screen.height) << IMG_GetError();
    const int kWidth = screen.width / kScale, kHeight = screen.height / kScale;
    Picture small = shrink(*shot);

    fs::path golden = kGoldenDir / (std::string(screen.name) + ".png");
    if (std::getenv("TIDYHOME_UPDATE_GOLDENS")) {
        ASSERT_TRUE(save(small, golden)) << golden << ": " << IMG_GetError();
        return;
    }
    auto expected = load(golden);
    ASSERT_TRUE(expected) << golden << " is missing: make it with TIDYHOME_UPDATE_GOLDENS=1";
    ASSERT_EQ(expected->width, kWidth);
    ASSERT_EQ(expected->height, kHeight);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(small.at(x, y)[c] - expected->at(x, y)[c]) > kChannelTolerance) {
                    ++differing;
                    break;
                }
    double share = double(differing) / (kWidth * kHeight);
    if (share > kMaxDifferingShare) {
        fs::path seen = fs::current_path() / ("look_" + std::string(screen.name) + ".png");
        save(small, seen);
        ADD_FAILURE() << screen.name << ": " << differing << " pixels (" << share * 100 << " %) differ from " << golden
                      << "; the shot is " << seen << ". If the art changed on purpose, accept it with "
                      << "TIDYHOME_UPDATE_GOLDENS=1 build/release/tests/look_tests";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Look, ::testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

// The comparison itself: a picture matches itself, and a card moved by 26 points does not.
TEST(LookCompare, ACardMovedBy26PointsIsSeen) {
    Picture a{1096, 640, std::vector<uint8_t>(1096 * 640 * 3, 255)}, b = a;
    auto card = [](Picture& p, int left) {
        for (int y = 100; y < 540; ++y)
            for (int x = left; x < left + 600; ++x) {
                uint8_t* px = &p.rgb[(size_t(y) * p.width + x) * 3];
                px[0] = 240, px[1] = 140, px[2] = 40;
            }
    };
    card(a, 248);
    card(b, 222);
    Picture sa = shrink(a), sb = shrink(b);
    int differing = 0;
    for (size_t i = 0; i < sa.rgb.size(); i += 3)
        differing += std::abs(sa.rgb[i + 1] - sb.rgb[i + 1]) > kChannelTolerance;
    EXPECT_GT(double(differing) / double(sa.width * sa.height), kMaxDifferingShare);
}

} // namespace

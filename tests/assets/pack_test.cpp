// The built asset pack and the generator that makes it.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <array>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

#include "engine/assets.h"
#include "engine/manifest.h"
#include "engine/particles.h"
#include "engine/plist.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/texture.h"
#include "tests/support/temp_dir.h"

// Checks the assets already built in ASSET_PACK_DIR, then runs the generator and TIDYHOME_BIN on
// small folders made for each test. The pack tests start from packManifest(), pick its entries by
// kind, and decode the files with SDL_image, SDL_mixer or the engine's particle parser. The
// command tests go through run(), which waits for the program to exit and returns its exit code
// and both outputs, so messages and made files can be compared exactly. Sounds decode only while a
// mixer device is open, so the audio tests open it first and close it last.
extern char** environ;

using eng::ManifestEntry;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are, which the byte-for-byte comparisons below depend on. A
// file that cannot be opened reads as an empty string, with no error.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A status of -1 means the program never started or was ended by a signal; otherwise it is the
// exit code.
struct Result {
    int status = -1;
    std::string out, err;
};

// Runs a program with its output and errors captured in files of `dir`.
Result run(const std::vector<std::string>& args, const TempDir& dir) {
    // The pointers lead into the strings of `args`, which outlive the call. The list must end in a
    // null pointer, as posix_spawn finds its length that way.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::string out = dir.file("run.out"), err = dir.file("run.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are the child's output and errors. O_TRUNC lets several runs share one
    // `dir`: each starts with empty files, and the earlier texts live on only in their Result.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Result r;
    // posix_spawn does not search PATH, so the first argument has to be a path to the program. The
    // child inherits this process's environment.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // The files are complete only once the child has exited, so this wait has to come before
        // they are read.
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = readAll(out);
    r.err = readAll(err);
    return r;
}

// The generator sits beside the pack folder: for a pack in /b/assets this gives
// /b/tidyhome-assetgen. The pack path must not end in a slash, since parent_path() would then only
// strip the slash.
const std::string kGenerator = (fs::path(ASSET_PACK_DIR).parent_path() / "tidyhome-assetgen").string();

// Uses EXPECT because an ASSERT can only return from a void function. When loading fails the
// calling test is already marked failed, and the empty list makes its loops run zero times.
std::vector<ManifestEntry> packManifest() {
    std::ostringstream errors;
    auto m = eng::loadManifest(std::string(ASSET_PACK_DIR) + "/manifest.txt", errors);
    EXPECT_TRUE(m) << errors.str();
    return m ? *m : std::vector<ManifestEntry>{};
}

TEST(AssetPack, ManifestCopyListsWhatTheSourceManifestsList) {
    std::ostringstream errors;
    auto source = eng::loadManifestDir(std::string(SOURCE_DIR) + "/assets/manifest", errors);
    ASSERT_TRUE(source) << errors.str();
    auto pack = packManifest();
    // Has to be an ASSERT: the loop uses the pack's index on the source list too, so the lengths
    // must agree first. Comparing by index also makes the order of the entries count.
    ASSERT_EQ(pack.size(), source->size());
    for (size_t i = 0; i < pack.size(); ++i) {
        EXPECT_EQ(pack[i].file, (*source)[i].file);
        EXPECT_EQ(pack[i].width, (*source)[i].width);
        EXPECT_EQ(pack[i].height, (*source)[i].height);
    }
    std::ostringstream out;
    EXPECT_EQ(eng::checkAssets(ASSET_PACK_DIR, pack, out), 0) << out.str();
}

// Each image at 1x (the manifest's size) and in 2x/ at twice that each way, whatever its
// encoding (a .png may hold a JPEG).
TEST(AssetPack, EveryImageDecodesAtItsManifestSizeAndTwice) {
    for (const ManifestEntry& e : packManifest()) {
        if (e.kind != ManifestEntry::Kind::Image) continue;
        for (int scale : {1, 2}) {
            // For a file a.png the two paths are /a.png and /2x/a.png under the pack; the name is
            // the same in both folders.
            std::string path = std::string(ASSET_PACK_DIR) + (scale == 2 ? "/2x/" : "/") + e.file;
            SDL_Surface* s = IMG_Load(path.c_str());
            ASSERT_NE(s, nullptr) << path << ": " << IMG_GetError();
            EXPECT_EQ(s->w, e.width * scale) << path;
            EXPECT_EQ(s->h, e.height * scale) << path;
            SDL_FreeSurface(s);
        }
    }
}

// The 2x picture is the 1x drawing at twice the pixels: each 2 x 2 block of it, averaged, is
// close to the 1x pixel there (both over grey). An op drawn in pixels instead of points, or
// placed apart at one scale, shows as a large difference.
TEST(AssetPack, The2xPictureIsThe1xDrawing) {
    // Lays one channel over mid grey (128) by its alpha, so the hidden colour of a transparent
    // pixel makes no difference. A value of 255 gives 255 at alpha 255, about 192 at alpha 128,
    // and 128 at alpha 0.
    auto overGrey = [](const uint8_t* p, int c) { return (p[c] * p[3] + 128 * (255 - p[3])) / 255.0; };
    for (const ManifestEntry& e : packManifest()) {
        if (e.kind != ManifestEntry::Kind::Image) continue;
        SDL_Surface* one = IMG_Load((std::string(ASSET_PACK_DIR) + "/" + e.file).c_str());
        SDL_Surface* two = IMG_Load((std::string(ASSET_PACK_DIR) + "/2x/" + e.file).c_str());
        ASSERT_TRUE(one && two) << e.file;
        // RGBA32 means the bytes lie in the order R, G, B, A on any machine, so p[0] to p[2] are
        // the colours and p[3] is the alpha.
        SDL_Surface* a = SDL_ConvertSurfaceFormat(one, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_Surface* b = SDL_ConvertSurfaceFormat(two, SDL_PIXELFORMAT_RGBA32, 0);
        double sum = 0;
        long far = 0;
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x) {
                // Rows are `pitch` bytes apart, which can be more than four times the width, so
                // the row offset cannot be worked out from the width.
                const uint8_t* p = static_cast<const uint8_t*>(a->pixels) + y * a->pitch + x * 4;
                double worst = 0;
                for (int c = 0; c < 3; ++c) {
                    // Pixel (3, 5) of the 1x image is compared with columns 6 and 7 of rows 10 and
                    // 11 in the 2x image.
                    double avg = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            avg += overGrey(static_cast<const uint8_t*>(b->pixels) + (2 * y + dy) * b->pitch + (2 * x + dx) * 4, c);
                    double d = std::abs(avg / 4 - overGrey(p, c));
                    sum += d;
                    worst = std::max(worst, d);
                }
                // A pixel counts once however many of its channels are off, because only its worst
                // channel is tested.
                if (worst > 64) ++far;
            }
        // The two limits catch different things: the mean finds a slight shift over the whole
        // image, the share of far pixels a small part that is badly wrong. For a 60 x 40 image,
        // `sum` covers 7200 channel values and must stay under 43200, and at most 95 of the 2400
        // pixels may be far off.
        const double pixels = double(a->w) * a->h;
        EXPECT_LT(sum / (pixels * 3), 6.0) << e.file;  // edges resample apart (emoji most)
        EXPECT_LT(far / pixels, 0.04) << e.file;
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        SDL_FreeSurface(one);
        SDL_FreeSurface(two);
    }
}

TEST(AssetPack, EveryParticleFileIsAPropertyListTheEmitterLoads) {
    // The cache is built from the two objects above it, so it is declared last and destroyed
    // first.
    eng::Assets assets(ASSET_PACK_DIR);
    eng::SdlImageDecoder decoder;
    eng::TextureCache textures(assets, decoder);
    int count = 0;
    for (const ManifestEntry& e : packManifest()) {
        if (e.kind != ManifestEntry::Kind::Particles) continue;
        ++count;
        std::string xml = readAll(std::string(ASSET_PACK_DIR) + "/" + e.file);
        auto root = eng::plist::parse(xml);
        ASSERT_TRUE(root && root->dict()) << e.file;
        // The keys are looked up in the raw property list before the emitter's parser sees it, so
        // a missing one is reported by name.
        for (const char* key : {"maxParticles", "duration", "emitterType", "particleLifespan", "angle", "speed",
                                "gravityx", "gravityy", "startColorRed", "startParticleSize", "finishParticleSize",
                                "blendFuncSource", "blendFuncDestination", "textureFileName"})
            EXPECT_NE(root->dict()->find(key), nullptr) << e.file << " lacks " << key;
        auto config = eng::parseParticleConfig(xml, textures);
        ASSERT_TRUE(config) << e.file;
        EXPECT_GT(config->maxParticles, 0) << e.file;
        ASSERT_NE(config->texture, nullptr) << e.file << ": no texture";
        EXPECT_GT(config->texture->width(), 0) << e.file;
    }
    // Without this the test would pass on a manifest that lists no particles, as the loop would
    // check nothing.
    EXPECT_GT(count, 0);
}

TEST(AssetPack, EverySoundDecodes) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");  // decoding needs an open device, not a sound card
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // SDL_mixer may open the device with other settings than those asked for, so the length is
    // worked out from what it reports.
    Mix_QuerySpec(&rate, &format, &channels);
    for (const ManifestEntry& e : packManifest()) {
        if (e.kind != ManifestEntry::Kind::Sound) continue;
        Mix_Chunk* chunk = Mix_LoadWAV((std::string(ASSET_PACK_DIR) + "/" + e.file).c_str());
        ASSERT_NE(chunk, nullptr) << e.file << ": " << Mix_GetError();
        // alen counts bytes. At 44100 Hz, one channel and 16 bits, 88200 bytes are 88200 / (44100
        // * 1 * 2) = 1 second.
        double seconds = double(chunk->alen) / (rate * channels * (SDL_AUDIO_BITSIZE(format) / 8));
        // The first argument of a sound entry says how it is made and so which length limits
        // apply: short for "synth", up to 90 seconds for "tune", up to 30 for the others.
        const std::string& kind = e.args[0];
        if (kind == "synth") {
            EXPECT_GE(seconds, 0.09) << e.file;
            EXPECT_LE(seconds, 1.6) << e.file;
        } else {
            EXPECT_GE(seconds, 0.3) << e.file;
            EXPECT_LE(seconds, kind == "tune" ? 90 : 30) << e.file;
        }
        Mix_FreeChunk(chunk);
    }
    // Taken down in the reverse order of setting up, after the last chunk has been freed.
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Decodes a sound of the pack through SDL_mixer, as the game plays it, to mono samples.
class DecodedSounds : public ::testing::Test {
protected:
    // Runs once for the whole suite, so its tests share one open device. The driver hint must be
    // set before the audio subsystem starts, as that is when the driver is chosen.
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Returns an empty list when the file does not load, which the caller has to check. The
    // samples are copied out because freeing the chunk frees its buffer. Reading them as 16-bit
    // values matches the format the device is opened with, two bytes to a sample, hence alen / 2.
    static std::vector<int16_t> decode(const std::string& file) {
        Mix_Chunk* chunk = Mix_LoadWAV((std::string(ASSET_PACK_DIR) + "/" + file).c_str());
        if (!chunk) return {};
        const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        std::vector<int16_t> out(s, s + chunk->alen / 2);
        Mix_FreeChunk(chunk);
        return out;
    }
    static constexpr int kRate = 44100;
};

TEST_F(DecodedSounds, EachSoundFileIsItsOwn) {
    std::map<std::string, std::string> seen;  // bytes -> file
    for (const ManifestEntry& e : packManifest()) {
        if (e.kind != ManifestEntry::Kind::Sound) continue;
        // emplace leaves an existing entry alone, so on a repeat `it` points to the first file
        // with those bytes and the message can name both.
        auto [it, fresh] = seen.emplace(readAll(std::string(ASSET_PACK_DIR) + "/" + e.file), e.file);
        EXPECT_TRUE(fresh) << e.file << " is the same file as " << it->second;
    }
}

TEST_F(DecodedSounds, TheSprayIsSoft) {
    std::vector<int16_t> s = decode("m_spray.mp3");
    ASSERT_FALSE(s.empty());
    // Compares the energy of the steps between samples with the energy of the sound itself; the
    // ratio grows with pitch. A pure tone of frequency f gives 4 sin²(πf / rate), so 0.4 is a tone
    // near 4.5 kHz, while white noise gives about 2. Pure silence gives 0 / 0, which fails the
    // check as well.
    double power = 0, changes = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        power += double(s[i]) * s[i];
        // One factor is made a double first, since a step can reach 65535 and its square does not
        // fit in an int.
        changes += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    }
    EXPECT_LT(changes / power, 0.4);
}

TEST(CheckAssetsCommand, ListsWhatADirectoryLacks) {
    TempDir dir;
    auto pack = packManifest();
    ASSERT_FALSE(pack.empty());
    // Only the first file of the pack is put in the folder, so the command should complain about
    // each of the others and not about this one.
    fs::copy_file(fs::path(ASSET_PACK_DIR) / pack[0].file, dir.file(pack[0].file));
    Result r = run({TIDYHOME_BIN, "--check-assets", dir.path}, dir);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out.find(pack[0].file + ":"), std::string::npos) << r.out;
    for (size_t i = 1; i < pack.size(); ++i) EXPECT_NE(r.out.find(pack[i].file + ": missing\n"), std::string::npos) << pack[i].file;

    // The whole pack is the opposite case: the same command must exit with 0.
    Result full = run({TIDYHOME_BIN, "--check-assets", ASSET_PACK_DIR}, dir);
    EXPECT_EQ(full.status, 0) << full.out << full.err;
}

TEST(Generator, ReportsUnknownPresetsAndKeysWithTheirLines) {
    TempDir manifest, out;
    manifest.write("room.txt",
                   "image tex.png 8x8\n"
                   "sound a.mp3 synth kazoo\n"
                   "particles p.plist fireworks\n"
                   "particles q.plist tap colour=3\n"
                   "particles r.plist tap textureFileName=nope.png\n"
                   "particles s.plist tap maxParticles=2.5\n"
                   "sound t.wav tune polka\n"
                   "particles u.plist tap textureFileName=tex.png speed=fast\n");
    Result r = run({kGenerator, manifest.path, out.path}, out);
    EXPECT_EQ(r.status, 1);
    std::string f = manifest.file("room.txt");
    // The whole error text is compared, so this also fixes the order of the messages, one for each
    // bad line, and shows that the generator goes on after the first mistake.
    EXPECT_EQ(r.err,
              f + ":2: unknown synth preset 'kazoo' (beep, bubble-pop, bubbles, chime, click, clink, dig, ding-dong, "
                  "fanfare, glass, grind, hum, latch, paint, pop, pop-up, ratchet, rattle, rub, scrub, sparkle, spray, "
                  "squeak, swish, tada, thud, tick, tink, trash, vacuum, water, whoosh, whoosh-down, wipe)\n" +
              f + ":3: unknown particle preset 'fireworks' (goldcross, confetti, tap, dust, shower or spray)\n" +
              f + ":4: 'colour' is not a value of the tap preset\n" +
              f + ":5: textureFileName 'nope.png' is not an image of the manifest\n" +
              f + ":6: bad value '2.5' for maxParticles\n" +
              f + ":7: unknown tune preset 'polka' (morning)\n" +
              f + ":8: bad value 'fast' for speed\n");
    EXPECT_FALSE(fs::exists(out.file("manifest.txt")));
    EXPECT_FALSE(fs::exists(out.file("tex.png")));  // nothing is made while the manifest is wrong

    manifest.write("room.txt", "image a.png 8\n");
    Result bad = run({kGenerator, manifest.path, out.path}, out);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, f + ":1: bad image size '8' (want WxH, 1 to 4096 pixels)\n");
}

TEST(Generator, RemakesOnlyWhatChangedAndDropsWhatIsGone) {
    // The captured output goes to `scratch`, which keeps run.out and run.err out of the two pack
    // folders.
    TempDir manifest, out, again, scratch;
    const std::string entries =
        "image card.png 60x40\n"
        "image dot.png 20x20\n"
        "    fill #ff0000\n"
        "    circle 10 10 8\n"
        "sound tick.wav synth click\n"
        "particles p.plist tap textureFileName=dot.png\n";
    manifest.write("a.txt", entries);
    Result first = run({kGenerator, manifest.path, out.path}, scratch);
    ASSERT_EQ(first.status, 0) << first.err;
    // The count is by manifest entry: two images, a sound and a particle file make 4, though each
    // image is written at two scales.
    EXPECT_NE(first.out.find("4 files, 4 made"), std::string::npos) << first.out;
    // The pack's manifest is the source text under a heading with its file name, followed by an
    // empty line.
    EXPECT_EQ(readAll(out.file("manifest.txt")), "# ---- a.txt ----\n" + entries + "\n");
    std::string plist = readAll(out.file("p.plist"));
    // The particle file refers to its texture by name and does not carry the image data itself.
    EXPECT_NE(plist.find("<string>dot.png</string>"), std::string::npos);
    EXPECT_EQ(plist.find("textureImageData"), std::string::npos);

    // The same manifest gives the same bytes.
    ASSERT_EQ(run({kGenerator, manifest.path, again.path}, scratch).status, 0);
    for (const char* file : {"card.png", "dot.png", "tick.wav", "p.plist"})
        EXPECT_EQ(readAll(out.file(file)), readAll(again.file(file))) << file;

    // Nothing has changed since the first run into this folder, so all four files are kept.
    Result same = run({kGenerator, manifest.path, out.path}, scratch);
    EXPECT_NE(same.out.find("4 files, 0 made"), std::string::npos) << same.out;

    // Two changes at once: the dot turns green and tick.wav is dropped. That leaves 3 files with
    // only dot.png made again; p.plist names the dot but its own entry is the same, so it is kept.
    manifest.write("a.txt",
                   "image card.png 60x40\n"
                   "image dot.png 20x20\n"
                   "    fill #00ff00\n"
                   "    circle 10 10 8\n"
                   "particles p.plist tap textureFileName=dot.png\n");
    std::string cardBefore = readAll(out.file("card.png"));
    Result changed = run({kGenerator, manifest.path, out.path}, scratch);
    ASSERT_EQ(changed.status, 0) << changed.err;
    EXPECT_NE(changed.out.find("3 files, 1 made"), std::string::npos) << changed.out;
    EXPECT_FALSE(fs::exists(out.file("tick.wav")));
    EXPECT_TRUE(fs::exists(out.file("2x/dot.png")));
    EXPECT_EQ(readAll(out.file("card.png")), cardBefore);
    SDL_Surface* dot = IMG_Load(out.file("dot.png").c_str());
    ASSERT_NE(dot, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(dot, SDL_PIXELFORMAT_RGBA32, 0);
    // Row 10, column 10, at four bytes a pixel: the centre of the circle, well away from its
    // softened edge, so the fill colour can be compared exactly.
    const uint8_t* centre = static_cast<const uint8_t*>(rgba->pixels) + 10 * rgba->pitch + 10 * 4;
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[1], 255);
    EXPECT_EQ(centre[3], 255);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(dot);

    // A file removed from the pack by hand is made again, at 1x or 2x.
    fs::remove(out.file("card.png"));
    Result refill = run({kGenerator, manifest.path, out.path}, scratch);
    EXPECT_NE(refill.out.find("3 files, 1 made"), std::string::npos) << refill.out;
    EXPECT_EQ(readAll(out.file("card.png")), cardBefore);
    // Read before the file is deleted, to show that the remade copy has the same bytes. Losing
    // either scale counts as one file to make.
    std::string card2x = readAll(out.file("2x/card.png"));
    fs::remove(out.file("2x/card.png"));
    Result refill2x = run({kGenerator, manifest.path, out.path}, scratch);
    EXPECT_NE(refill2x.out.find("3 files, 1 made"), std::string::npos) << refill2x.out;
    EXPECT_EQ(readAll(out.file("2x/card.png")), card2x);

    // An image the manifest no longer lists leaves both folders.
    manifest.write("a.txt", "image card.png 60x40\n");
    ASSERT_EQ(run({kGenerator, manifest.path, out.path}, scratch).status, 0);
    EXPECT_FALSE(fs::exists(out.file("dot.png")));
    EXPECT_FALSE(fs::exists(out.file("2x/dot.png")));
    EXPECT_TRUE(fs::exists(out.file("2x/card.png")));
}

// A decoded image as straight RGBA, read by content (a .png may hold a JPEG).
struct Picture {
    // When the image does not load, `rgba` stays null, and freeing a null surface does nothing.
    // Callers check `rgba` before they use at().
    explicit Picture(const std::string& path) {
        SDL_Surface* decoded = IMG_Load(path.c_str());
        if (decoded) rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(decoded);
    }
    // The object owns its converted surface; the one first decoded is already freed in the
    // constructor.
    ~Picture() { SDL_FreeSurface(rgba); }
    // Does not check its arguments: x and y must lie inside the image.
    std::array<int, 4> at(int x, int y) const {
        const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    SDL_Surface* rgba = nullptr;
};

TEST(Generator, DrawsOpsWhereTheManifestSaysAtBothScales) {
    TempDir manifest, out;
    // Top-left origin: the red square sits in the top-left quarter, the blue one in the bottom-right;
    // the rest of the canvas stays transparent. A JPEG is flattened onto white. `origin` moves
    // what follows (the backdrop's safe area inside its wider canvas), and a background paints
    // the whole canvas, its gradient continuing past its ends.
    manifest.write("a.txt",
                   "image q.png 40x40\n"
                   "    fill #ff0000\n"
                   "    rect 0 0 20 20\n"
                   "    fill #0000ff\n"
                   "    stroke 2 #0000ff\n"
                   "    rect 20 20 20 20\n"
                   "image q.jpg 40x40\n"
                   "    fill #ff0000\n"
                   "    rect 0 0 20 20\n"
                   "image wide.png 60x40\n"
                   "    origin 10 5\n"
                   "    background linear 0 0 40 0 0:#000000 1:#ffffff\n"
                   "    fill #00ff00\n"
                   "    rect 0 0 10 10\n");
    Result r = run({kGenerator, manifest.path, out.path}, out);
    ASSERT_EQ(r.status, 0) << r.err;
    // Positions are given in manifest points and multiplied by k, so the same checks serve both
    // folders: (30, 30) is pixel 30, 30 at 1x and 60, 60 in 2x/.
    for (int k : {1, 2}) {
        const std::string dir = k == 1 ? "" : "2x/";
        SCOPED_TRACE(dir);
        Picture p(out.file(dir + "q.png"));
        ASSERT_NE(p.rgba, nullptr);
        ASSERT_EQ(p.rgba->w, 40 * k);
        // The points lie well inside the four quarters, where no edge blending reaches, so the PNG
        // colours can be compared exactly.
        EXPECT_EQ(p.at(5 * k, 5 * k), (std::array<int, 4>{255, 0, 0, 255}));
        EXPECT_EQ(p.at(30 * k, 30 * k), (std::array<int, 4>{0, 0, 255, 255}));
        EXPECT_EQ(p.at(30 * k, 5 * k)[3], 0);
        EXPECT_EQ(p.at(5 * k, 30 * k)[3], 0);

        // JPEG loses some precision, so its colours are held to ranges where the PNG's are
        // compared exactly.
        Picture j(out.file(dir + "q.jpg"));
        ASSERT_NE(j.rgba, nullptr);
        EXPECT_GT(j.at(30 * k, 30 * k)[0], 240);  // white where nothing was drawn
        EXPECT_GT(j.at(30 * k, 30 * k)[2], 240);
        EXPECT_GT(j.at(5 * k, 5 * k)[0], 230);
        EXPECT_LT(j.at(5 * k, 5 * k)[2], 30);

        // With the origin at (10, 5), the gradient runs from x = 10 to x = 50 of the 60-point
        // canvas, and the green square covers x 10 to 20 and y 5 to 15. So x = 2 and x = 57 lie
        // outside the gradient's ends, and (15, 10) is the middle of the square.
        Picture w(out.file(dir + "wide.png"));
        ASSERT_NE(w.rgba, nullptr);
        ASSERT_EQ(w.rgba->w, 60 * k);
        auto green = w.at(15 * k, 10 * k);  // (5, 5) after the origin
        EXPECT_GT(green[1], 200);
        EXPECT_LT(green[0], 40);
        EXPECT_LT(w.at(2 * k, 2 * k)[0], 30);    // left of the gradient's start: its first colour
        EXPECT_GT(w.at(57 * k, 30 * k)[0], 225);  // past its end: its last colour
        EXPECT_EQ(w.at(57 * k, 30 * k)[3], 255);
    }
}

} // namespace

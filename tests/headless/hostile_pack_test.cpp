// Hostile packs: the built pack with absurd particle files, lying sound headers and image bombs
// put in by the test. The game still runs through home, the room list and a room with shots,
// in bounded time and (outside AddressSanitizer, which reserves terabytes) a bounded address
// space, exits 0, and names each refused file once.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/manifest.h"
#include "tests/support/jpeg_scan_bomb.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// A normal run needs under 300 MiB of address space; one decoded 20000 x 20000 image needs 1.6 GB.
constexpr uint64_t kAddressSpace = uint64_t(1) << 30;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void spit(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string pngChunk(const std::string& type, const std::string& data) {
    std::string body = type + data;
    uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return be32(uint32_t(data.size())) + body + be32(crc);
}

// A real, valid 1-bit grey PNG of side x side pixels, all black: a few tens of KB on disk.
std::string pngBomb(uint32_t side) {
    std::string ihdr = be32(side) + be32(side) + std::string{1, 0, 0, 0, 0};
    z_stream zs{};
    deflateInit(&zs, 9);
    std::string row(1 + (side + 7) / 8, '\0'), idat;
    std::vector<unsigned char> out(1 << 16);
    for (uint32_t y = 0; y <= side; ++y) {
        bool last = y == side;
        zs.next_in = reinterpret_cast<Bytef*>(row.data());
        zs.avail_in = last ? 0 : uInt(row.size());
        do {
            zs.next_out = out.data();
            zs.avail_out = uInt(out.size());
            deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<char*>(out.data()), out.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat) + pngChunk("IEND", "");
}

// The JPEG with its start-of-frame size rewritten: a 4-byte edit.
std::string jpegClaiming(std::string jpeg, uint16_t w, uint16_t h) {
    for (size_t i = 2; i + 9 < jpeg.size();) {
        if (uint8_t(jpeg[i]) != 0xff) break;
        uint8_t marker = uint8_t(jpeg[i + 1]);
        size_t length = uint8_t(jpeg[i + 2]) << 8 | uint8_t(jpeg[i + 3]);
        if (marker >= 0xc0 && marker <= 0xc3) {
            jpeg[i + 5] = char(h >> 8), jpeg[i + 6] = char(h), jpeg[i + 7] = char(w >> 8), jpeg[i + 8] = char(w);
            return jpeg;
        }
        i += 2 + length;
    }
    ADD_FAILURE() << "no start-of-frame found";
    return jpeg;
}

// A particle file of 50 particles whose picture is `image`, embedded (gzip, then base64).
std::string particlesEmbedding(const std::string& image) {
    std::vector<unsigned char> gz(compressBound(uLong(image.size())) + 64);
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(image.data()));
    zs.avail_in = uInt(image.size());
    zs.next_out = gz.data();
    zs.avail_out = uInt(gz.size());
    deflate(&zs, Z_FINISH);
    gz.resize(zs.total_out);
    deflateEnd(&zs);
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    for (size_t i = 0; i < gz.size(); i += 3) {
        uint32_t n = uint32_t(gz[i]) << 16 | (i + 1 < gz.size() ? gz[i + 1] << 8 : 0) | (i + 2 < gz.size() ? gz[i + 2] : 0);
        b64 += abc[n >> 18];
        b64 += abc[(n >> 12) & 63];
        b64 += i + 1 < gz.size() ? abc[(n >> 6) & 63] : '=';
        b64 += i + 2 < gz.size() ? abc[n & 63] : '=';
    }
    return "<plist><dict><key>maxParticles</key><real>50</real><key>textureImageData</key><string>" + b64 +
           "</string></dict></plist>";
}

// Settings no screen can show, with the file's own texture so that the particles are drawn.
std::string absurdParticles(const std::string& original) {
    std::smatch m;
    std::string texture;
    if (std::regex_search(original, m, std::regex("<key>textureFileName</key>\\s*<string>([^<]*)</string>")))
        texture = m[1];
    auto real = [](const char* k, const char* v) { return std::string("<key>") + k + "</key><real>" + v + "</real>"; };
    return "<plist><dict>" + real("maxParticles", "1000000") + real("emissionRate", "1000000") +
           real("particleLifespan", "1000") + real("startParticleSize", "1000000") +
           real("finishParticleSize", "999999") + real("speed", "999999") + real("gravityy", "-999999") +
           real("sourcePositionVariancex", "999999") + real("rotatePerSecond", "999999") +
           "<key>textureFileName</key><string>" + texture + "</string></dict></plist>";
}

// A WAV whose data chunk claims 4 GB.
std::string lyingWav() {
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    std::string fmt = std::string("\x01\x00\x01\x00", 4) + le32(22050) + le32(44100) + std::string("\x02\x00\x10\x00", 4);
    return "RIFF" + le32(0xfffffff0u) + "WAVEfmt " + le32(16) + fmt + "data" + le32(0xffffffe0u) + std::string(64, '\0');
}

struct HostilePack : ::testing::Test {
    TempDir dir;
    std::string pack;
    void SetUp() override {
        pack = dir.file("pack");
        fs::copy(ASSET_PACK_DIR, pack, fs::copy_options::recursive);
    }
    std::string packFile(const std::string& name) const { return (fs::path(pack) / name).string(); }

    // Home, the room list with its tap sparkle, the TV lounge with a drag and a rub, and home again.
    ProgramResult play(double seconds = 60) {
        std::string script = dir.file("hostile.script");
        spit(script,
             "wait 1\nshot " + dir.file("home.png") + "\ntap 720 235\nwait 4\nshot " + dir.file("list.png") +
                 "\ntap 550 211\nwait 0.2\nshot " + dir.file("sparkle.png") + "\nwait 8.5\nshot " +
                 dir.file("room.png") + "\ndown 300 200\nmoveto 600 300 10\nrub 10 10 20\nup 600 300\nshot " +
                 dir.file("room2.png") + "\nback\nwait 1.5\nshot " + dir.file("home2.png") + "\n");
        return runProgram({TIDYHOME_BIN, "--headless", "--assets", pack, "--script", script, "--trace",
                           dir.file("trace.txt")},
                          dir.file("out"), dir.file("err"), seconds, kAddressSanitizer ? 0 : kAddressSpace);
    }
    void expectShots() const {
        for (const char* shot : {"home.png", "list.png", "sparkle.png", "room.png", "room2.png", "home2.png"})
            EXPECT_GT(fs::exists(dir.file(shot)) ? fs::file_size(dir.file(shot)) : 0, 1000u) << shot;
    }
};

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace

TEST_F(HostilePack, AbsurdParticleFilesAndLyingSoundsCostALinePerFile) {
    std::vector<std::string> plists;
    for (const auto& e : fs::directory_iterator(pack))
        if (e.path().extension() == ".plist") plists.push_back(e.path().filename().string());
    ASSERT_FALSE(plists.empty());
    for (const std::string& f : plists) spit(packFile(f), absurdParticles(slurp(packFile(f))));
    spit(packFile("p_done.plist"), "<plist><dict><key>speed</key>");  // broken outright
    for (const char* sound : {"m_click.mp3", "is_bg.mp3", "m_scene_done.mp3"}) spit(packFile(sound), lyingWav());

    ProgramResult r = play();
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.status, 0) << r.err;
    expectShots();
    EXPECT_NE(slurp(dir.file("trace.txt")).find("scene Scene_TV_Lounch\n"), std::string::npos);
    for (const std::string& f : plists) EXPECT_LE(count(r.err, "tidyhome: " + f + ":"), 1u) << f << "\n" << r.err;
    EXPECT_EQ(count(r.err, "tidyhome: p_done.plist: not a usable particle file"), 1u) << r.err;
    // The room's two emitters load every time a room opens; each file says once what was capped.
    EXPECT_EQ(count(r.err, "tidyhome: ApplyGoldenCross0.5.plist: 'sourcePositionVariancex' capped"), 1u) << r.err;
    EXPECT_EQ(count(r.err, "tidyhome: p_EndColorBarsUpDown.plist:"), 1u) << r.err;
}

TEST_F(HostilePack, ImageBombsAreRefusedAndDrawNothing) {
    spit(packFile("qvr_bg.jpg"), jpegClaiming(slurp(packFile("qvr_bg.jpg")), 20000, 20000));
    spit(packFile("qvr_selection_bg.jpg"), jpegClaiming(slurp(packFile("qvr_selection_bg.jpg")), 16000, 16000));
    spit(packFile("qvs_tv_louch_bg.jpg"), jpegClaiming(slurp(packFile("qvs_tv_louch_bg.jpg")), 65535, 65535));
    std::string bomb = pngBomb(20000);
    spit(packFile("qvr_name_bg.png"), bomb);
    // Within the general limit but over its manifest size, with a bad line in the manifest: only
    // that line is left out, so the picture is still refused.
    spit(packFile("qvr_chr.png"), pngBomb(4000));
    spit(packFile("manifest.txt"), "image broken.png 10 x 10\n" + slurp(packFile("manifest.txt")));
    // The same bomb as a particle file's embedded image.
    spit(packFile("ApplyGoldenCross0.5.plist"), particlesEmbedding(bomb));

    ProgramResult r = play();
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.status, 0) << r.err;
    expectShots();
    for (const char* f : {"qvr_bg.jpg", "qvr_selection_bg.jpg", "qvs_tv_louch_bg.jpg", "qvr_name_bg.png"})
        EXPECT_EQ(count(r.err, f), 1u) << f << "\n" << r.err;
    EXPECT_EQ(count(r.err, "ApplyGoldenCross0.5.plist: its embedded image declares 20000x20000 pixels"), 1u) << r.err;
    EXPECT_EQ(count(r.err, "qvr_chr.png"), 1u) << r.err;
    EXPECT_EQ(count(r.err, "qvr_chr.png: refused, it declares 4000x4000 pixels"), 1u) << r.err;
    EXPECT_EQ(count(r.err, "manifest.txt:1: want: image FILE WxH; the line is left out\n"), 1u) << r.err;
}

TEST_F(HostilePack, JpegsOfThousandsOfScansAreRefusedUndecodedAndCostAtMostTwoSecondsEach) {
    // A normal run of the same script first: the bombs may add at most 2 s each to it.
    auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(play().status, 0);
    const double normal = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    std::optional<std::pair<int, int>> size = eng::imageFileSize(packFile("qvr_bg.jpg"));
    ASSERT_TRUE(size);
    spit(packFile("qvr_bg.jpg"), jpegScanBomb(size->first, size->second, 10000));  // the home background
    spit(packFile("ApplyGoldenCross0.5.plist"), particlesEmbedding(jpegScanBomb(1024, 1024, 20000)));
    EXPECT_LT(fs::file_size(packFile("ApplyGoldenCross0.5.plist")), 8000u);

    ProgramResult r = play(normal + 2 * 2);
    ASSERT_FALSE(r.timedOut) << "a normal run took " << normal << " s";
    ASSERT_EQ(r.status, 0) << r.err;
    expectShots();
    EXPECT_EQ(count(r.err, "qvr_bg.jpg"), 1u) << r.err;
    EXPECT_EQ(count(r.err, "qvr_bg.jpg: refused undecoded, a JPEG of 10000 scans (at most 64)"), 1u) << r.err;
    EXPECT_EQ(count(r.err, "ApplyGoldenCross0.5.plist"), 1u) << r.err;
    EXPECT_EQ(count(r.err, "ApplyGoldenCross0.5.plist: its embedded image is a JPEG of 20000 scans (at most 64)"), 1u)
        << r.err;
}

TEST(MissingPack, HeadlessAndDesktopSayWhichFolderInOneLineAndFail) {
    TempDir dir;
    dir.write("a-file", "not a folder\n");
    const std::string missing = dir.file("no-such-pack"), notAFolder = dir.file("a-file");
    for (const std::string& pack : {missing, notAFolder}) {
        for (bool headless : {true, false}) {
            std::vector<std::string> args = {TIDYHOME_BIN};
            if (headless) args.push_back("--headless");
            args.insert(args.end(), {"--assets", pack, "--prefs", dir.file("prefs.txt")});
            ProgramResult r = runProgram(args, dir.file("out"), dir.file("err"), 30);
            const std::string what = pack + (headless ? " headless" : " desktop");
            EXPECT_EQ(r.status, headless ? 3 : 1) << what << "\n" << r.err;
            EXPECT_EQ(count(r.err, "\n"), 1u) << what << "\n" << r.err;
            EXPECT_NE(r.err.find("tidyhome: the asset pack folder " + pack +
                                 (pack == missing ? " is missing" : " cannot be read")),
                      std::string::npos)
                << what << "\n" << r.err;
        }
    }
}

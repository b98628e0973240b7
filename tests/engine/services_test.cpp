// Services: the key-value stores, the audio facade, the stand-in ad network, the random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/platform.h"
#include "engine/store.h"
#include "tests/support/test_engine.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
// A file that can't be opened also reads as "", so only a comparison with non-empty text proves
// that the file exists.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

// Nothing in this test creates the "sub" folder, so the first save succeeds only if the store
// makes the missing parent itself.
TEST(FileStore, WritesPersistAtOnceAndReadBack) {
    testing_engine::TestServices te;
    fs::path file = fs::path(te.dir) / "sub" / "prefs.txt";
    {
        FileStore s(file.string());
        EXPECT_EQ(s.getInt("level", 7), 7);
        s.setInt("level", 3);
        s.setInt("slot", -1);
        EXPECT_EQ(slurp(file), "level 3\nslot -1\n");  // on disk before the store goes away
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    }
    // A second store on the same path starts with no values in memory, so 3 and -1 can only have
    // come from the file. The fallback 0 differs from both, which keeps a failed load from
    // passing.
    FileStore again(file.string());
    EXPECT_EQ(again.getInt("level", 0), 3);
    EXPECT_EQ(again.getInt("slot", 0), -1);
}

TEST(FileStore, CrlfLinesReadAsWritten) {
    testing_engine::TestServices te;
    fs::path file = fs::path(te.dir) / "prefs.txt";
    // Binary mode puts exactly these bytes on disk. One \r before the newline is accepted without
    // a complaint, while the doubled "\r\r\n" in the next test makes the file refused.
    std::ofstream(file, std::ios::binary) << "level 4\r\nslot 1\r\n";
    testing::internal::CaptureStderr();
    FileStore s(file.string());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(s.getInt("level", 0), 4);
    EXPECT_EQ(s.getInt("slot", 0), 1);
}

TEST(FileStore, CorruptFileReadsAsDefaultsAndIsKeptAsideWithOneLine) {
    testing_engine::TestServices te;
    // The first line is valid, but its 8 bytes plus kMaxFileBytes newlines put the file 8 bytes
    // over the limit. Reading the default back shows that nothing was taken from an oversized
    // file.
    const std::string huge = "level 1\n" + std::string(FileStore::kMaxFileBytes, '\n');
    // One bad line refuses the whole file: "level 3\ngarbage\n" must read as 0, not 3. 99999999999
    // is well formed but doesn't fit a 32-bit int.
    const std::string bad[] = {"level 3\ngarbage\n", "level x\n", "level 99999999999\n", "\x01\x02 3\n",
                               "level 3 4\n", "level \n", "level 3\r\r\n", huge};
    fs::path file = fs::path(te.dir) / "prefs.txt";
    std::vector<std::string> copies;
    for (const std::string& text : bad) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the store opens the file. It also truncates the "level 2\n" left by the previous
        // round.
        std::ofstream(file, std::ios::binary) << text;
        testing::internal::CaptureStderr();
        FileStore s(file.string());
        std::string err = testing::internal::GetCapturedStderr();
        // The first copy has no number and the next ones count from 2: with copies empty the name
        // ends in ".corrupt", with one entry in ".corrupt.2", and the eighth text ends up in
        // ".corrupt.8". The name is built before the push_back, so size() + 1 is the number of the
        // current copy.
        std::string aside = file.string() + ".corrupt" + (copies.empty() ? "" : "." + std::to_string(copies.size() + 1));
        copies.push_back(aside);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("kept as " + aside), std::string::npos) << err;
        EXPECT_EQ(s.getInt("level", 0), 0) << text.substr(0, 20);
        // Refusing a file doesn't stop saving: the next write starts a fresh file that holds only
        // the new key.
        s.setInt("level", 2);
        EXPECT_EQ(slurp(file), "level 2\n");
    }
    // Every refused file is still there byte for byte: no copy overwrote an earlier one.
    for (size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(slurp(copies[i]), bad[i]) << copies[i];
}

TEST(FileStore, UnwritablePlaceIsReportedAtStartAndKeepsValuesInMemory) {
    testing_engine::TestServices te;
    fs::path dirInTheWay = fs::path(te.dir) / "prefs.txt";
    fs::create_directories(dirInTheWay);
    // Two different obstacles: a folder where the file should be, and a parent path under /proc,
    // where folders can't be created even by root.
    for (std::string path : {dirInTheWay.string(), std::string("/proc/definitely/not/here/prefs.txt")}) {
        testing::internal::CaptureStderr();
        FileStore s(path);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(path), std::string::npos) << err;
        // This is settled in the constructor, before any save is tried. A store that started well
        // and fails later still reports true, as
        // AFailedSaveIsThatSaveAloneAndIsSaidOnceUntilOneSucceeds checks.
        EXPECT_FALSE(s.persists());
        testing::internal::CaptureStderr();
        s.setInt("level", 4);
        s.setInt("level", 5);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // said once, at start
        EXPECT_EQ(s.getInt("level", 0), 5);  // still answered from memory
    }
    // The obstacle itself must survive: the store may not delete it or move it aside to make room.
    EXPECT_TRUE(fs::is_directory(dirInTheWay));
}

TEST(Audio, ClampsVolumesTracesTheAskedValueAndSkipsMissingFiles) {
    testing_engine::TestServices te;
    te.addFile("hit.mp3");
    te.audio.setEffectsVolume(12.0f);
    te.audio.setMusicVolume(-1);
    te.audio.playEffect("hit.mp3");
    te.audio.playEffect("all done.mp3");  // missing: traced, not played
    EXPECT_FLOAT_EQ(te.audio.effectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(te.audio.musicVolume(), 0.0f);
    // The found effect is the call at index 2, and the missing one adds no fourth.
    ASSERT_EQ(te.audioBackend.calls.size(), 3u);
    EXPECT_EQ(te.audioBackend.calls[2], "effect " + (fs::path(te.dir) / "hit.mp3").string());
    std::string trace = te.traceText();
    // The trace keeps the number the caller passed, 12, although the volume in force was clamped
    // to 1. The trace therefore can't be used to read back the effective volume.
    EXPECT_NE(trace.find("sfx-volume 12\n"), std::string::npos);
    EXPECT_NE(trace.find("music-volume -1\n"), std::string::npos);
    EXPECT_NE(trace.find("sfx all done.mp3\n"), std::string::npos);
}

TEST(Assets, OnlyPlainNamesInsideThePackResolve) {
    testing_engine::TestServices te;
    te.addFile("a.png");
    EXPECT_TRUE(te.assets.resolve("a.png"));
    std::vector<std::string> missing;
    te.assets.onMissing = [&](const std::string& f) { missing.push_back(f); };
    // a.png does exist in the pack, so "../a.png" fails because of its form. Names refused for
    // their form are reported through onMissing just like the absent b.png, which gives four
    // reports.
    for (const char* f : {"b.png", "../a.png", "/etc/passwd", ""}) EXPECT_FALSE(te.assets.resolve(f)) << f;
    EXPECT_EQ(missing.size(), 4u);
}

TEST(AdNetwork, CacheMakesAvailableAndShowConsumes) {
    AdNetwork ads;
    std::vector<std::string> shown;
    ads.onShow = [&](const std::string& loc) { shown.push_back(loc); };
    EXPECT_FALSE(ads.isAvailable("home"));
    // Nothing is cached yet, so this show must not reach onShow; that is why the list ends with
    // one "home" after two calls.
    ads.show("home");
    ads.cache("home");
    EXPECT_TRUE(ads.isAvailable("home"));
    ads.show("home");
    EXPECT_FALSE(ads.isAvailable("home"));
    EXPECT_EQ(shown, std::vector<std::string>{"home"});
}

TEST(Random, SameSeedSameSequence) {
    Random a(5), b(5), c(6);
    std::vector<int> x, y, z;
    for (int i = 0; i < 20; ++i) {
        x.push_back(a.next());
        y.push_back(b.next());
        z.push_back(c.next());
    }
    EXPECT_EQ(x, y);
    // A single differing draw among the 20 is enough for this to hold.
    EXPECT_NE(x, z);
    for (int v : x) EXPECT_GE(v, 0);
}

TEST(Trace, TimesAndNumbers) {
    testing_engine::TestServices te;
    // The time stamp follows from the frame count: 61 frames at 60 per second are 1.01667 seconds,
    // printed with three decimals as 1.017.
    te.frames(61);
    te.trace.event("touch " + traceNum(548) + " " + traceNum(320.5) + " claimed");
    EXPECT_EQ(te.traceText(), "1.017 touch 548 320.5 claimed\n");
}

TEST(TextureCache, LoadsEachFileOnceAndRemembersMissingOnes) {
    testing_engine::TestServices te;
    te.addImage("a.png", 4, 4);
    int misses = 0;
    te.assets.onMissing = [&](const std::string&) { ++misses; };
    const Texture* a = te.textures.get("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(te.textures.get("a.png"), a);
    EXPECT_EQ(a->width(), 4);
    // Pointer equality alone could hide a repeated decode into the same object; with the sizes
    // gone, the next get can only be answered from the cache.
    te.decoder.sizes.clear();  // a second decode would now fail
    EXPECT_EQ(te.textures.get("a.png"), a);
    EXPECT_EQ(te.textures.get("gone.png"), nullptr);
    EXPECT_EQ(te.textures.get("gone.png"), nullptr);
    // The null result is remembered too, so the second request for gone.png doesn't report it
    // again.
    EXPECT_EQ(misses, 1);
}

// Sound through SDL_mixer, on SDL's dummy audio driver so that no sound card is needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "engine/sdl/sdl_audio.h"
#include "tests/support/temp_dir.h"

using namespace eng;

namespace {

// Files of this test process, apart from those of tests running beside it.
const TempDir scratch;

// Writes a mono 16-bit WAV of `seconds` of silence.
std::string writeWav(const std::string& name, double seconds) {
    // The sample count is cut to a whole number and each sample takes two bytes. 2 seconds give
    // 44100 samples and 88200 data bytes; 50 seconds give 2205000 bytes, just over 2 MiB
    // (2097152).
    const uint32_t rate = 22050, samples = uint32_t(rate * seconds), data = samples * 2;
    std::string path = scratch.file(name);
    std::ofstream f(path, std::ios::binary);
    // Numbers are written in the host's byte order, which matches WAV's little-endian fields only
    // on a little-endian machine.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    u32(36 + data);
    f << "WAVEfmt ";
    // A 16-byte format chunk: PCM, one channel, the rate, bytes per second, bytes per sample
    // frame, bits per sample. With this fixed layout the format chunk's size sits at offset 16 and
    // the data chunk's size at 40, the offsets that the patched files rely on.
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    f << "data";
    u32(data);
    f << std::string(data, '\0');
    return path;
}

// A copy of `from` with the four bytes at `at` replaced by the little-endian `value`.
std::string patched(const std::string& from, const std::string& name, size_t at, uint32_t value) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The lowest byte goes first, so 0xfffffff0 is stored as f0 ff ff ff. All four bytes from `at`
    // on must already exist in the file.
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (8 * i));
    std::string path = scratch.file(name);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string writeGarbage(const std::string& name) {
    std::string path = scratch.file(name);
    std::ofstream(path, std::ios::binary) << "RIFF but not really a sound";
    return path;
}

// Sets SDL_AUDIODRIVER for the test's lifetime.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        // The old value is copied because the setenv below may invalidate the pointer that getenv
        // returned.
        if (const char* was = std::getenv("SDL_AUDIODRIVER")) saved_ = was;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (saved_) setenv("SDL_AUDIODRIVER", saved_->c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
    }

private:
    // Empty when the variable was not set, so that the destructor removes it instead of leaving an
    // empty value.
    std::optional<std::string> saved_;
};

TEST(SdlAudioBackend, PlaysEffectsOnFreeChannelsAndStopsThemAll) {
    // Declared before the backend: the driver name must be in place when the backend opens the
    // device, and it is restored only after the backend is destroyed.
    AudioDriver driver("dummy");
    SdlAudioBackend audio;
    ASSERT_TRUE(audio.isOpen()) << SDL_GetError();
    // Two seconds of sound keep both effects playing until they are counted.
    std::string wav = writeWav("effect.wav", 2);
    audio.playEffect(wav);
    audio.playEffect(wav);
    EXPECT_EQ(Mix_Playing(-1), 2);
    audio.stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
    audio.playEffect(writeGarbage("garbage.wav"));
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST(SdlAudioBackend, MusicLoopsOrPlaysOnceAndStops) {
    AudioDriver driver("dummy");
    SdlAudioBackend audio;
    ASSERT_TRUE(audio.isOpen());
    std::string wav = writeWav("music.wav", 2);
    audio.playMusic(wav, true);
    EXPECT_TRUE(Mix_PlayingMusic());
    // Replaces the looping music while it still plays. The check below sees only that music is
    // playing, not whether it loops.
    audio.playMusic(wav, false);
    EXPECT_TRUE(Mix_PlayingMusic());
    audio.stopMusic();
    EXPECT_FALSE(Mix_PlayingMusic());
    audio.playMusic(scratch.file("no-such-music.ogg"), true);
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST(SdlAudioBackend, FilesWhoseHeadersLieAreRefusedWithOneLineEach) {
    AudioDriver driver("dummy");
    SdlAudioBackend audio;
    ASSERT_TRUE(audio.isOpen());
    std::string good = writeWav("good.wav", 0.5);
    // The unpatched file passes, so the refusals of its patched copies come from the changed size
    // fields alone.
    EXPECT_EQ(soundFileProblem(good, SdlAudioBackend::kMaxEffectBytes), std::nullopt);
    struct Case { const char* what; std::string path; const char* words; };
    const Case lies[] = {
        {"a 4 GB data chunk", patched(good, "4gb data.wav", 40, 0xfffffff0u), "'data' chunk claims 4294967280"},
        {"a RIFF size beyond the file", patched(good, "riff.wav", 4, 0xffffffffu), "header claims"},
        {"a format chunk beyond the file", patched(good, "fmt.wav", 16, 0x7fffffffu), "'fmt ' chunk"},
        {"an effect too large to decode whole", writeWav("long.wav", 50), "larger than 2 MiB"},
    };
    for (const Case& c : lies) {
        testing::internal::CaptureStderr();
        // Three tries at the same path must give a single line on stderr: the refusal is repeated,
        // its message is not.
        for (int i = 0; i < 3; ++i) audio.playEffect(c.path);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Mix_Playing(-1), 0) << c.what;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_NE(err.find(c.path), std::string::npos) << err;
        EXPECT_NE(err.find(c.words), std::string::npos) << c.what << ": " << err;
    }
    testing::internal::CaptureStderr();
    // This path was already reported as an effect, yet one more line is expected here: music
    // reports a bad file on its own account.
    for (int i = 0; i < 3; ++i) audio.playMusic(lies[0].path, true);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    audio.playMusic(lies[3].path, true);  // music streams: a long file is fine
    EXPECT_TRUE(Mix_PlayingMusic());
    audio.stopMusic();
}

TEST(SdlAudioBackend, VolumesMapOntoTheMixersRange) {
    AudioDriver driver("dummy");
    SdlAudioBackend audio;
    ASSERT_TRUE(audio.isOpen());
    struct Case { float v; int mix; };
    // Half volume is 0.5 x 128 = 64; values outside 0 to 1 are clamped to the nearer end.
    const Case cases[] = {{0, 0}, {0.5f, 64}, {1, MIX_MAX_VOLUME}, {2, MIX_MAX_VOLUME}, {-1, 0}};
    for (const Case& c : cases) {
        audio.setMusicVolume(c.v);
        audio.setEffectsVolume(c.v);
        // A volume of -1 asks SDL_mixer for the current value without changing it.
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mix) << c.v;
        EXPECT_EQ(Mix_Volume(0, -1), c.mix) << c.v;
        // Channel 15 lies beyond SDL_mixer's default eight, so the volume must reach the
        // additional channels too.
        EXPECT_EQ(Mix_Volume(15, -1), c.mix) << c.v;
    }
}

TEST(SdlAudioBackend, WithoutADeviceEverythingIsSilentAndSafe) {
    AudioDriver driver("no-such-driver");
    SdlAudioBackend audio;
    EXPECT_FALSE(audio.isOpen());
    // From here on the calls have no result to check; the test passes if they return without a
    // crash.
    audio.playEffect(writeWav("silent.wav", 0.1));
    audio.playMusic(writeWav("silent.wav", 0.1), true);
    audio.setMusicVolume(0.5f);
    audio.setEffectsVolume(0.5f);
    audio.stopAllEffects();
    audio.stopMusic();
}

} // namespace

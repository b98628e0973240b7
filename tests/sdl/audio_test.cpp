// Sound through SDL_mixer, on SDL's dummy audio driver so that no sound card is needed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <SDL_mixer.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    // The sample count is cut to a whole number and each sample takes two bytes. Half a second
    // gives 11025 samples and 22050 data bytes; 50 s gives 2205000, just past 2 MiB.
    const uint32_t rate = 22050, samples = uint32_t(rate * seconds), data = samples * 2;
    std::string path = scratch.file(name);
    std::ofstream f(path, std::ios::binary);
    // Numbers go out in the host's own byte order, which matches WAV's little-endian fields on a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f << "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so it is the other 36 header bytes plus the
    // data. Tests patch the header by offset: this size is at 4, the format chunk's size at 16 and
    // the data chunk's size at 40. Moving a field breaks them.
    u32(36 + data);
    f << "WAVEfmt ";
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
    // Bytes are overwritten in place, so the file keeps its length and only its claim changes. `at
    // + 3` must lie inside the source file.
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (8 * i));
    std::string path = scratch.file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// MPEG 2.5 layer III frames of silence (8 kHz mono, no side information, no data), 576 samples
// each: `kbps` 8 makes a frame of 72 bytes, 160 one of 1440.
std::string silentFrames(int kbps, size_t count) {
    // Any rate but 8 gets the index for 160, so pass only those two; another value would give a
    // frame whose length disagrees with its header.
    const uint8_t bitrateIndex = kbps == 8 ? 1 : 14;  // 8 or 160 kbps
    std::string frame(size_t(72) * kbps / 8, '\0');
    // The header holds the sync bits, MPEG 2.5 layer III without a checksum, then the bitrate
    // index with the 8 kHz rate, then mono. The third byte is 0x18 for 8 kbps and 0xe8 for 160.
    frame[0] = char(0xff), frame[1] = char(0xe3), frame[2] = char(bitrateIndex << 4 | 2 << 2), frame[3] = char(0xc0);
    std::string out;
    for (size_t i = 0; i < count; ++i) out += frame;
    return out;
}

// A valid 2 MB MP3 of 8 kbps silence: 2000 s, 353 MB of PCM when decoded.
std::string silentMp3(bool lyingStart) {
    std::string start = lyingStart ? silentFrames(160, 3) : "";  // decoders then guess 100 s
    // Three large frames take 4320 bytes, the room of 60 small ones. The plain file has 2000000 /
    // 72 = 27777 frames, the other 27717 small ones plus 3, and both stay under 2 MiB.
    return start + silentFrames(8, (2000000 - start.size()) / 72);
}

double seconds(const std::string& bytes) {
    return mpegAudioSeconds(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string writeGarbage(const std::string& name) {
    std::string path = scratch.file(name);
    std::ofstream(path, std::ios::binary) << "RIFF but not really a sound";
    return path;
}

// Sets SDL_AUDIODRIVER for the test's lifetime.
class AudioDriver {
public:
    // Construct this before the audio backend: the driver name has to be in the environment when
    // SDL opens the device. The old value is copied first, because setenv may invalidate the
    // pointer getenv gave.
    explicit AudioDriver(const char* name) {
        if (const char* was = std::getenv("SDL_AUDIODRIVER")) saved_ = was;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (saved_) setenv("SDL_AUDIODRIVER", saved_->c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
    }

private:
    // Empty means the variable was not set at all, which the destructor restores by unsetting it
    // rather than by setting an empty string.
    std::optional<std::string> saved_;
};

TEST(SdlAudioBackend, PlaysEffectsOnFreeChannelsAndStopsThemAll) {
    AudioDriver driver("dummy");
    SdlAudioBackend audio;
    ASSERT_TRUE(audio.isOpen()) << SDL_GetError();
    std::string wav = writeWav("effect.wav", 2);
    audio.playEffect(wav);
    audio.playEffect(wav);
    // Channel -1 asks for the number of all playing channels. The effect lasts 2 s, so the first
    // one is still sounding when the second starts and both are counted.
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
    // Starting music while other music plays has to replace it without a stop in between. Only
    // that something plays is checked here, not whether it loops.
    audio.playMusic(wav, false);
    EXPECT_TRUE(Mix_PlayingMusic());
    audio.stopMusic();
    EXPECT_FALSE(Mix_PlayingMusic());
    // Music was stopped just above, so silence here shows that a missing file starts nothing, not
    // that it stops something.
    audio.playMusic(scratch.file("no-such-music.ogg"), true);
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST(SdlAudioBackend, FilesWhoseHeadersLieAreRefusedWithOneLineEach) {
    AudioDriver driver("dummy");
    SdlAudioBackend audio;
    ASSERT_TRUE(audio.isOpen());
    std::string good = writeWav("good.wav", 0.5);
    // The untouched file passes, so each refusal of a patched copy below comes from the one field
    // that was changed.
    EXPECT_EQ(soundFileProblem(good, SdlAudioBackend::kMaxEffectBytes), std::nullopt);
    struct Case { const char* what; std::string path; const char* words; };
    // The order matters: the music checks below use entry 0, whose header lies, and entry 3, which
    // is honest but 2205044 bytes long. 0xfffffff0 is the 4294967280 expected in the first
    // message.
    const Case lies[] = {
        {"a 4 GB data chunk", patched(good, "4gb data.wav", 40, 0xfffffff0u), "'data' chunk claims 4294967280"},
        {"a RIFF size beyond the file", patched(good, "riff.wav", 4, 0xffffffffu), "header claims"},
        {"a format chunk beyond the file", patched(good, "fmt.wav", 16, 0x7fffffffu), "'fmt ' chunk"},
        {"an effect too large to decode whole", writeWav("long.wav", 50), "larger than 2 MiB"},
    };
    for (const Case& c : lies) {
        testing::internal::CaptureStderr();
        // Three plays of one file must print a single line, so a refusal is remembered per path
        // and not repeated on every play.
        for (int i = 0; i < 3; ++i) audio.playEffect(c.path);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Mix_Playing(-1), 0) << c.what;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_NE(err.find(c.path), std::string::npos) << err;
        EXPECT_NE(err.find(c.words), std::string::npos) << c.what << ": " << err;
    }
    testing::internal::CaptureStderr();
    // This path was already reported as an effect, yet one more line is expected, so music
    // refusals are remembered apart from those of effects.
    for (int i = 0; i < 3; ++i) audio.playMusic(lies[0].path, true);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    audio.playMusic(lies[3].path, true);  // music streams: a long file is fine
    EXPECT_TRUE(Mix_PlayingMusic());
    audio.stopMusic();
}

TEST(MpegAudioSeconds, CountsEveryFrameWhateverTheFirstOnesOrTagsSay) {
    // The tag's size holds 7 bits per byte, so the bytes 0, 0, 1, 0 mean 128. The explicit length
    // 10 keeps the zero bytes, at which a plain literal would end.
    std::string id3 = std::string("ID3\x04\x00\x00\x00\x00\x01\x00", 10) + std::string(128, 'x');  // a 128-byte tag
    // One frame lasts 576 / 8000 = 0.072 s at either bitrate. The three large frames displace 60
    // small ones, leaving 27720 frames or 1995.84 s.
    struct Case {
        const char* what;
        std::string bytes;
        double seconds;
    } cases[] = {
        {"2 MB of 8 kbps silence", silentMp3(false), 27777 * 0.072},
        {"the same after three 160 kbps frames", silentMp3(true), (27777 - 60 + 3) * 0.072},
        {"behind an ID3 tag", id3 + silentFrames(8, 100), 100 * 0.072},
        {"with junk between frames", silentFrames(8, 50) + std::string("junk\xff\x00junk", 10) + silentFrames(8, 50),
         100 * 0.072},
        {"no frames", std::string(5000, '\x55'), 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(seconds(c.bytes), c.seconds, 1e-6) << c.what;

    // A real encoder's file from the pack: within a frame of what the decoder says.
    AudioDriver driver("dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
    // No backend object exists in this test, so it opens the mixer itself before loading the
    // music.
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    const std::string click = std::string(ASSET_PACK_DIR) + "/m_scene_done.mp3";
    std::ifstream in(click, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    Mix_Music* music = Mix_LoadMUS(click.c_str());
    ASSERT_NE(music, nullptr) << click;
    EXPECT_GE(seconds(bytes), Mix_MusicDuration(music));
    EXPECT_LT(seconds(bytes), Mix_MusicDuration(music) + 0.1);  // the encoder's padding and tag frame
    // Teardown runs backwards: the music is freed while the mixer is still open, then the device
    // closes, then the subsystem.
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// An Ogg page of `packets` packets of `size` bytes each (size under 255).
std::string oggPage(const std::string& firstPacket, int packets, int size) {
    // These 26 bytes are the page header up to its segment count. Granule position, serial number
    // and checksum all stay 0, so a reader that insisted on a right checksum would reject these
    // pages.
    std::string page = std::string("OggS\0\0", 6) + std::string(20, '\0');
    std::string lacing, body = firstPacket;
    // A lacing value under 255 ends its packet, so each entry stands for one whole packet. The
    // first packet must therefore be under 255 bytes too; the Vorbis header is 30.
    if (!firstPacket.empty()) lacing += char(firstPacket.size());
    for (int k = 0; k < packets; ++k) {
        lacing += char(size);
        body += std::string(size_t(size), '\x55');
    }
    // The segment count is a single byte, so a page holds at most 255 packets, the first one
    // included.
    return page + char(lacing.size()) + lacing + body;
}

// An Ogg Vorbis stream's identification header: 8 kHz mono, long blocks of 2^`longBlock`.
std::string vorbisId(int longBlock) {
    // The rate bytes 0x40 0x1f are 8000, low byte first. In the block size byte the high half is
    // the long block's exponent and the low half fixes short blocks at 2^8; `longBlock` 11 gives
    // 0xb8.
    std::string id = std::string("\x01vorbis", 7) + std::string(4, '\0') + "\x01" + std::string("\x40\x1f\0\0", 4) +
                     std::string(12, '\0') + char(longBlock << 4 | 8) + "\x01";
    return id;
}

TEST(OggVorbisSecondsAtMost, CountsPacketsNotTheGranulesTheyClaim) {
    // A real encoder's file: a little over what its decoder plays.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/sounds/tone_1.5s.ogg", std::ios::binary);
    const std::string tone((std::istreambuf_iterator<char>(in)), {});
    auto span = [](const std::string& s) { return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
    std::optional<double> bound = oggVorbisSecondsAtMost(span(tone));
    ASSERT_TRUE(bound);
    EXPECT_GE(*bound, 1.5);
    EXPECT_LT(*bound, 1.7);
    // Tiny packets, all granules 0: 255 per page, each up to 1024 samples at 8 kHz.
    std::string tiny = oggPage(vorbisId(11), 0, 0);
    for (int p = 0; p < 100; ++p) tiny += oggPage("", 255, 1);
    // A long block of 2048 samples yields at most 1024 per packet, or 0.128 s. The 25501 packets
    // counted make 3264.128 s, although every granule position says 0.
    EXPECT_NEAR(*oggVorbisSecondsAtMost(span(tiny)), (100 * 255 + 1) * 1024 / 8000.0, 1e-9);
    // Byte 1000 falls in the body of the third page. A page is worth 255 * 0.128 = 32.64 s, so the
    // tolerance of 1 s fails if even one is dropped.
    EXPECT_NEAR(*oggVorbisSecondsAtMost(span(tiny.substr(0, 1000) + "junk" + tiny.substr(1000))),
                *oggVorbisSecondsAtMost(span(tiny)), 1.0);  // a lost page is found again
    EXPECT_FALSE(oggVorbisSecondsAtMost(span(oggPage("OpusHead", 0, 0))));  // not Vorbis
    EXPECT_FALSE(oggVorbisSecondsAtMost(span(std::string("OggS"))));
}

TEST(SdlAudioBackend, EffectsOfOtherKindsOrOfLongOggStreamsAreRefused) {
    AudioDriver driver("dummy");
    SdlAudioBackend audio;
    ASSERT_TRUE(audio.isOpen());
    std::string longOgg = oggPage(vorbisId(11), 0, 0);
    // The 5101 packets come to 652.928 s, which the message rounds to 653, in a file of only 10798
    // bytes.
    for (int p = 0; p < 20; ++p) longOgg += oggPage("", 255, 1);
    struct Case {
        const char* what;
        std::string bytes;
        const char* words;
    } cases[] = {
        {"an Ogg stream of 650 s in 11 KB", longOgg, "holds 653 s of sound"},
        {"a FLAC file", "fLaC" + std::string(100, '\0'), "is not an MP3, Ogg Vorbis or WAV file"},
        {"a MIDI file", std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xe0", 14), "is not an MP3, Ogg Vorbis or WAV file"},
    };
    for (const Case& c : cases) {
        // Every case is saved as .mp3, so the kind has to be told from the content and not from
        // the extension.
        const std::string path = scratch.file(std::string(c.what) + ".mp3");
        std::ofstream(path, std::ios::binary) << c.bytes;
        testing::internal::CaptureStderr();
        audio.playEffect(path);
        audio.playEffect(path);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Mix_Playing(-1), 0) << c.what;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_NE(err.find(c.words), std::string::npos) << c.what << ": " << err;
    }
    audio.playEffect(std::string(TEST_DATA_DIR) + "/sounds/tone_1.5s.ogg");  // a real one plays
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST(SdlAudioBackend, SevenEffectsThatDecodeToHundredsOfMegabytesAreRefusedUndecoded) {
    AudioDriver driver("dummy");
    SdlAudioBackend audio;
    ASSERT_TRUE(audio.isOpen());
    std::vector<std::string> effects;
    for (int i = 0; i < 7; ++i) {
        effects.push_back(scratch.file("silence" + std::to_string(i) + ".mp3"));
        std::ofstream(effects.back(), std::ios::binary) << silentMp3(i % 2 == 1);
        // Each file is within the byte limit, so only its playing time can be the reason for the
        // refusal.
        ASSERT_LE(std::filesystem::file_size(effects.back()), SdlAudioBackend::kMaxEffectBytes);
    }
    testing::internal::CaptureStderr();
    for (int round = 0; round < 3; ++round)
        for (const std::string& e : effects) audio.playEffect(e);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 7) << err;
    // Odd files begin with the three large frames and last 1995.84 s, even ones 1999.944 s; the
    // message rounds these to 1996 and 2000.
    for (size_t i = 0; i < effects.size(); ++i)
        EXPECT_NE(err.find("cannot play " + effects[i] + ": it holds " + (i % 2 ? "1996" : "2000") +
                           " s of sound, more than an effect's 20 s\n"),
                  std::string::npos) << err;
    // Nothing was decoded: this process never came near the 2.5 GB they would take.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives the peak in kB for the whole process, earlier tests included. A single decoded
    // file of 353 MB would already break the limit.
    EXPECT_LT(usage.ru_maxrss, 300 * 1024) << "kB";
    std::printf("seven 2 MB effects of 2000 s refused; peak memory %ld MB\n", usage.ru_maxrss / 1024);
    // Effects of a sane length still play.
    audio.playEffect(writeWav("short.wav", 1));
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST(SdlAudioBackend, VolumesMapOntoTheMixersRange) {
    AudioDriver driver("dummy");
    SdlAudioBackend audio;
    ASSERT_TRUE(audio.isOpen());
    struct Case { float v; int mix; };
    // Volumes scale by 128, so 0.5 becomes 64, and values outside 0 to 1 are clamped to the nearer
    // end.
    const Case cases[] = {{0, 0}, {0.5f, 64}, {1, MIX_MAX_VOLUME}, {2, MIX_MAX_VOLUME}, {-1, 0}};
    for (const Case& c : cases) {
        audio.setMusicVolume(c.v);
        audio.setEffectsVolume(c.v);
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mix) << c.v;
        EXPECT_EQ(Mix_Volume(0, -1), c.mix) << c.v;
        // SDL_mixer starts with 8 channels, so a volume read back from channel 15 also shows that
        // the backend allocated at least 16.
        EXPECT_EQ(Mix_Volume(15, -1), c.mix) << c.v;
    }
}

TEST(SdlAudioBackend, WithoutADeviceEverythingIsSilentAndSafe) {
    // SDL cannot open a driver of this name, so the backend is left without a device. The calls
    // below have no expectations of their own; they only have to return.
    AudioDriver driver("no-such-driver");
    SdlAudioBackend audio;
    EXPECT_FALSE(audio.isOpen());
    audio.playEffect(writeWav("silent.wav", 0.1));
    audio.playMusic(writeWav("silent.wav", 0.1), true);
    audio.setMusicVolume(0.5f);
    audio.setEffectsVolume(0.5f);
    audio.stopAllEffects();
    audio.stopMusic();
}

} // namespace

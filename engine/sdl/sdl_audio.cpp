#include "sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/host.h"

namespace eng {

namespace {

constexpr int kChannels = 16;

// Out-of-range values are clamped first; with SDL_mixer's maximum of 128, 0.5 gives 64.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// WAV sizes are little-endian whatever the machine: bytes 24 08 00 00 (hex) give 2084. The cast
// keeps a top byte of 128 or more from shifting into the sign bit of an int.
uint32_t le32(const unsigned char* b) { return b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24; }

// One MPEG audio frame's header, read from its 4 bytes.
struct MpegFrame {
    int bytes = 0;    // the frame's length; 0 for free format (found by the next header)
    int samples = 0;  // per channel
    int rate = 0;     // samples a second
};

std::optional<MpegFrame> mpegFrame(const uint8_t* h) {
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return std::nullopt;
    const int version = (h[1] >> 3) & 3;  // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
    const int layer = 4 - ((h[1] >> 1) & 3);
    const int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
    if (version == 1 || layer == 4 || bitrateIndex == 15 || rateIndex == 3) return std::nullopt;
    static const int kKbps[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    };
    static const int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    MpegFrame f;
    f.rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    f.samples = layer == 1 ? 384 : layer == 2 || mpeg1 ? 1152 : 576;
    const int bitrate = kKbps[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000;
    if (bitrate > 0)
        f.bytes = layer == 1 ? (12 * bitrate / f.rate + padding) * 4 : f.samples / 8 * bitrate / f.rate + padding;
    return f;
}

} // namespace

double mpegAudioSeconds(std::span<const uint8_t> b) {
    // From the first byte: a tag before the frames is walked through, not skipped by the size it
    // claims (which could hide frames a decoder finds).
    size_t i = 0;
    double seconds = 0;
    while (i + 4 <= b.size()) {
        std::optional<MpegFrame> f = mpegFrame(&b[i]);
        if (!f) {
            ++i;  // not a frame: look for one further on
            continue;
        }
        seconds += double(f->samples) / f->rate;
        // The next frame starts where this one ends, unless no header is there: then this one
        // may be a stray and must not hide the frames after it.
        const size_t next = i + size_t(f->bytes);
        if (f->bytes > 4) {
            i = next + 4 <= b.size() && !mpegFrame(&b[next]) ? i + 1 : next;
            continue;
        }
        // Free format: the frame runs to the next header of the same stream.
        size_t end = i + 4;
        while (end + 3 <= b.size() && !(b[end] == b[i] && b[end + 1] == b[i + 1] && (b[end + 2] & 0xfd) == (b[i + 2] & 0xfd)))
            ++end;
        i = end;
    }
    return seconds;
}

// The text returned is the end of a sentence: callers print it after "it".
std::optional<std::string> soundFileProblem(const std::string& path, uint64_t maxBytes) {
    std::error_code ec;
    uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) return "cannot be read";
    if (size > maxBytes) return "is larger than " + std::to_string(maxBytes >> 20) + " MiB";
    std::ifstream in(path, std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::string_view(reinterpret_cast<char*>(head), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<char*>(head) + 8, 4) != "WAVE")
        return std::nullopt;  // not a WAV: its decoder reads only what is there
    // The RIFF size leaves out its own 8-byte header, so a 1000-byte file may claim at most 992.
    // Twelve bytes were read by now, so size - 8 cannot wrap.
    if (le32(head + 4) > size - 8) return "is a WAV whose header claims " + std::to_string(le32(head + 4)) + " bytes";
    // Every chunk must fit in the file (a pad byte after an odd last chunk may be missing).
    constexpr int kMaxChunks = 64;
    uint64_t at = 12;
    for (int n = 0; n < kMaxChunks && at + 8 <= size; ++n) {
        unsigned char chunk[8];
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return "cannot be read";
        uint64_t length = le32(chunk + 4);
        // The loop condition guarantees at + 8 <= size, so this subtraction cannot wrap below
        // zero.
        if (length > size - at - 8)
            return "is a WAV whose '" + std::string(reinterpret_cast<char*>(chunk), 4) + "' chunk claims " +
                   std::to_string(length) + " bytes, the file has " + std::to_string(size - at - 8) + " after it";
        // Chunks start on even offsets: one of 5 bytes at offset 12 is followed by a pad byte, and
        // the next starts at 26.
        at += 8 + length + (length & 1);
    }
    return std::nullopt;
}

// Each failure undoes the steps that succeeded before it and leaves open_ false, which the
// destructor relies on to avoid closing twice.
SdlAudioBackend::SdlAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "%s: no sound: %s\n", kAppName, SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "%s: no sound: %s\n", kAppName, Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // This caps how many effects sound at once; a 17th is not played.
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (!open_) return;
    // The chunks and the music are released by hand because the members' own destructors would run
    // only after the mixer had closed.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    chunks_.clear();
    music_.reset();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Why an effect must not be decoded for the sound it holds, or nullopt: MP3 frames are counted;
// WAV and Ogg files tell their length in their headers, read as their decoders read them.
std::optional<double> oggVorbisSecondsAtMost(std::span<const uint8_t> b) {
    // Page header: "OggS", version, flags, granule (8), serial (4), sequence (4), CRC (4), then
    // the number of segments and their lacing values; a value under 255 ends a packet.
    constexpr size_t kHeader = 27;
    auto pageAt = [&b](size_t at) {
        return at + kHeader <= b.size() && std::memcmp(&b[at], "OggS", 4) == 0 && b[at + 4] == 0 &&
               at + kHeader + b[at + 26] <= b.size();
    };
    if (!pageAt(0)) return std::nullopt;
    // The first packet is the identification header: "\x01vorbis", version, channels, rate,
    // three bitrates, then the two block sizes as powers of two.
    const size_t id = kHeader + b[26];
    if (id + 29 > b.size() || std::memcmp(&b[id], "\x01vorbis", 7) != 0) return std::nullopt;
    const uint32_t rate = le32(&b[id + 12]);
    const int longBlock = b[id + 28] >> 4;
    if (rate == 0 || longBlock < 6 || longBlock > 13) return std::nullopt;
    uint64_t packets = 0;
    for (size_t at = 0; at + kHeader <= b.size();) {
        if (!pageAt(at)) {
            ++at;  // lost: look for the next page, as the decoder does
            continue;
        }
        const int segments = b[at + 26];
        size_t body = 0;
        for (int k = 0; k < segments; ++k) {
            const uint8_t lacing = b[at + kHeader + k];
            body += lacing;
            if (lacing < 255) ++packets;
        }
        at += kHeader + segments + body;
    }
    // Each packet adds at most half a long block of samples.
    return double(packets) * double(1 << longBlock) / 2 / rate;
}

// Why an effect must not be decoded for the sound it holds, or nullopt. Only the three kinds the
// pack names are decoded, each measured as its decoder will see it: an MP3's frames counted, an
// Ogg Vorbis file's packets, a WAV's header read by its decoder. Any other kind (FLAC, MIDI,
// trackers: SDL_mixer reads a file by its content, whatever its name) is refused.
std::optional<std::string> SdlAudioBackend::effectLengthProblem(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(kMaxEffectBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    const std::string_view magic(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 4));
    std::optional<double> seconds;
    if (magic == "RIFF") {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        std::unique_ptr<Mix_Music, FreeMusic> music(rw ? Mix_LoadMUS_RW(rw, 1) : nullptr);
        if (double d = music ? Mix_MusicDuration(music.get()) : -1; d >= 0) seconds = d;
    } else if (magic == "OggS") {
        seconds = oggVorbisSecondsAtMost(bytes);
    } else if (magic.substr(0, 3) == "ID3" || (bytes.size() >= 4 && mpegFrame(bytes.data()))) {
        seconds = mpegAudioSeconds(bytes);
    }
    if (!seconds) return std::string("is not an MP3, Ogg Vorbis or WAV file whose length can be told");
    if (*seconds <= kMaxEffectSeconds) return std::nullopt;
    char why[96];
    std::snprintf(why, sizeof why, "holds %.0f s of sound, more than an effect's %.0f s", *seconds, kMaxEffectSeconds);
    return std::string(why);
}

void SdlAudioBackend::playEffect(const std::string& path) {
    if (!open_) return;
    auto it = chunks_.find(path);
    if (it == chunks_.end()) {
        Mix_Chunk* chunk = nullptr;
        std::optional<std::string> problem = soundFileProblem(path, kMaxEffectBytes);
        if (!problem) problem = effectLengthProblem(path);
        if (problem)
            std::fprintf(stderr, "%s: cannot play %s: it %s\n", kAppName, path.c_str(), problem->c_str());
        else if (!(chunk = Mix_LoadWAV(path.c_str())))
            std::fprintf(stderr, "%s: cannot play %s: %s\n", kAppName, path.c_str(), Mix_GetError());
        it = chunks_.emplace(path, chunk).first;
    }
    if (it->second) Mix_PlayChannel(-1, it->second.get(), 0);
}

void SdlAudioBackend::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
}

void SdlAudioBackend::playMusic(const std::string& path, bool loop) {
    if (!open_) return;
    Mix_HaltMusic();
    if (path != musicPath_ || !music_) {
        music_.reset();
        musicPath_ = path;
        if (badMusic_.count(path)) return;
        if (auto problem = soundFileProblem(path, kMaxMusicBytes))
            std::fprintf(stderr, "%s: cannot play %s: it %s\n", kAppName, path.c_str(), problem->c_str());
        // Known by its content, not its name: the tune is Ogg Vorbis (which loops on the sample)
        // in a file the game names .mp3, and Mix_LoadMUS would trust the name.
        else if (music_.reset(Mix_LoadMUS_RW(SDL_RWFromFile(path.c_str(), "rb"), 1)); !music_)
            std::fprintf(stderr, "%s: cannot play %s: %s\n", kAppName, path.c_str(), Mix_GetError());
        if (!music_) badMusic_.insert(path);
    }
    if (music_) Mix_PlayMusic(music_.get(), loop ? -1 : 1);
}

void SdlAudioBackend::stopMusic() {
    if (open_) Mix_HaltMusic();
}

void SdlAudioBackend::setMusicVolume(float v) {
    // A volume set while no device is open is dropped, not kept for later.
    if (open_) Mix_VolumeMusic(mixVolume(v));
}

void SdlAudioBackend::setEffectsVolume(float v) {
    if (open_) Mix_Volume(-1, mixVolume(v));
}

} // namespace eng

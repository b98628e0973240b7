#include "sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/host.h"

namespace eng {

namespace {

constexpr int kChannels = 16;

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

uint32_t le32(const unsigned char* b) { return b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24; }

} // namespace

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
    if (le32(head + 4) > size - 8) return "is a WAV whose header claims " + std::to_string(le32(head + 4)) + " bytes";
    // Every chunk must fit in the file (a pad byte after an odd last chunk may be missing).
    constexpr int kMaxChunks = 64;
    uint64_t at = 12;
    for (int n = 0; n < kMaxChunks && at + 8 <= size; ++n) {
        unsigned char chunk[8];
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return "cannot be read";
        uint64_t length = le32(chunk + 4);
        if (length > size - at - 8)
            return "is a WAV whose '" + std::string(reinterpret_cast<char*>(chunk), 4) + "' chunk claims " +
                   std::to_string(length) + " bytes, the file has " + std::to_string(size - at - 8) + " after it";
        at += 8 + length + (length & 1);
    }
    return std::nullopt;
}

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
    Mix_AllocateChannels(kChannels);
    open_ = true;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    chunks_.clear();
    music_.reset();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::playEffect(const std::string& path) {
    if (!open_) return;
    auto it = chunks_.find(path);
    if (it == chunks_.end()) {
        Mix_Chunk* chunk = nullptr;
        if (auto problem = soundFileProblem(path, kMaxEffectBytes))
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
    if (open_) Mix_VolumeMusic(mixVolume(v));
}

void SdlAudioBackend::setEffectsVolume(float v) {
    if (open_) Mix_Volume(-1, mixVolume(v));
}

} // namespace eng

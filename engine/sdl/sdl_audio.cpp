#include "sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng {

namespace {

constexpr int kChannels = 16;

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

} // namespace

SdlAudioBackend::SdlAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "tidyhome: no sound: %s\n", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "tidyhome: no sound: %s\n", Mix_GetError());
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
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) std::fprintf(stderr, "tidyhome: cannot play %s: %s\n", path.c_str(), Mix_GetError());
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
        music_.reset(Mix_LoadMUS(path.c_str()));
        musicPath_ = path;
        if (!music_) std::fprintf(stderr, "tidyhome: cannot play %s: %s\n", path.c_str(), Mix_GetError());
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

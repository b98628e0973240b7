/*
 * Holds what the game asks of the sound until open() creates the SDL backend, then replays it;
 * from then on calls go straight through to that backend.
 */
#include "late_audio.h"

namespace eng {

void LateAudio::open() {
    if (sdl_) return;
    sdl_.emplace();
    // Volumes go in before the music, so the tune starts at the requested level; one never asked
    // for keeps the backend's own value.
    if (musicVolume_) sdl_->setMusicVolume(*musicVolume_);
    if (effectsVolume_) sdl_->setEffectsVolume(*effectsVolume_);
    if (music_) sdl_->playMusic(*music_, loop_);
    music_.reset();
}

void LateAudio::playEffect(const std::string& path) {
    if (sdl_) sdl_->playEffect(path);
}

void LateAudio::stopAllEffects() {
    if (sdl_) sdl_->stopAllEffects();
}

void LateAudio::playMusic(const std::string& path, bool loop) {
    if (sdl_) return sdl_->playMusic(path, loop);
    music_ = path;
    loop_ = loop;
}

void LateAudio::stopMusic() {
    if (sdl_) return sdl_->stopMusic();
    music_.reset();
}

void LateAudio::setMusicVolume(float v) {
    if (sdl_) return sdl_->setMusicVolume(v);
    musicVolume_ = v;
}

void LateAudio::setEffectsVolume(float v) {
    if (sdl_) return sdl_->setEffectsVolume(v);
    effectsVolume_ = v;
}

} // namespace eng

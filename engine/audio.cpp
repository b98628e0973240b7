/*
 * Writes each request to the trace, if there is one, before acting on it, so the trace also shows
 * requests for missing files.
 */
#include "audio.h"

#include <algorithm>

#include "assets.h"
#include "trace.h"

namespace eng {

void Audio::playEffect(const std::string& file) {
    if (trace_) trace_->event("sfx " + file);
    if (auto path = assets_.resolve(file)) backend_.playEffect(*path);
}

void Audio::stopAllEffects() {
    if (trace_) trace_->event("sfx-stop-all");
    backend_.stopAllEffects();
}

void Audio::playMusic(const std::string& file, bool loop) {
    if (trace_) trace_->event("music-play " + file + (loop ? " loop" : " once"));
    // A missing file never reaches the backend, so this call leaves music that is already playing
    // alone.
    if (auto path = assets_.resolve(file)) backend_.playMusic(*path, loop);
}

void Audio::stopMusic() {
    if (trace_) trace_->event("music-stop");
    backend_.stopMusic();
}

void Audio::setMusicVolume(float v) {
    // Traced before clamping: for 1.5 the trace gets the raw value, the field and backend get 1.
    if (trace_) trace_->event("music-volume " + traceNum(v));
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    backend_.setMusicVolume(musicVolume_);
}

void Audio::setEffectsVolume(float v) {
    if (trace_) trace_->event("sfx-volume " + traceNum(v));
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    backend_.setEffectsVolume(effectsVolume_);
}

} // namespace eng

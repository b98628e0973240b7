#pragma once
// Sound through SDL_mixer; without an audio device it plays nothing.
#include <memory>
#include <string>
#include <unordered_map>

#include <SDL_mixer.h>

#include "engine/audio.h"

namespace eng {

/// Effects on free mixer channels, one music stream; silent when no device opens.
class SdlAudioBackend : public AudioBackend {
public:
    /// Opens the default audio device (stereo, 44.1 kHz); failing that, stays silent.
    SdlAudioBackend();
    /// Stops everything and closes the device.
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    /// True when an audio device is open.
    bool isOpen() const { return open_; }
    /// Plays the file once on a free channel (nothing when all are busy); loads each file once.
    void playEffect(const std::string& path) override;
    /// Halts every effect channel.
    void stopAllEffects() override;
    /// Replaces the music with `path`, looping forever or playing once.
    void playMusic(const std::string& path, bool loop) override;
    /// Halts the music.
    void stopMusic() override;
    /// 0..1, mapped onto 0..MIX_MAX_VOLUME.
    void setMusicVolume(float v) override;
    /// 0..1, mapped onto 0..MIX_MAX_VOLUME for every channel.
    void setEffectsVolume(float v) override;

private:
    struct FreeChunk { void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); } };
    struct FreeMusic { void operator()(Mix_Music* m) const { Mix_FreeMusic(m); } };

    bool open_ = false;
    std::unordered_map<std::string, std::unique_ptr<Mix_Chunk, FreeChunk>> chunks_;  // null: unreadable
    std::unique_ptr<Mix_Music, FreeMusic> music_;
    std::string musicPath_;
};

} // namespace eng

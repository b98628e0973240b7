#pragma once
// Sound through SDL_mixer; without an audio device it plays nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <SDL_mixer.h>

#include "engine/audio.h"

namespace eng {

/// Why a sound file must not be handed to the decoder, or nullopt when it may be: larger than
/// `maxBytes`, or a RIFF/WAVE file whose sizes claim more bytes than the file holds.
std::optional<std::string> soundFileProblem(const std::string& path, uint64_t maxBytes);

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
    /// Effects are decoded whole into memory, so they are smaller than this many bytes.
    static constexpr uint64_t kMaxEffectBytes = 2 << 20;
    /// Music streams from its file; this many bytes only bounds what a lying header can claim.
    static constexpr uint64_t kMaxMusicBytes = 64 << 20;

    /// Plays the file once on a free channel (nothing when all are busy); loads each file once.
    /// A file that cannot be played is named on stderr once.
    void playEffect(const std::string& path) override;
    /// Halts every effect channel.
    void stopAllEffects() override;
    /// Replaces the music with `path`, looping forever or playing once (a file that cannot be
    /// played is named once and stays silent).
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
    std::unordered_set<std::string> badMusic_;  // named once, never loaded again
};

} // namespace eng

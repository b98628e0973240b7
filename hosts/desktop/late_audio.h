#pragma once
// The desktop's sound, opened once the first frame is on screen: SDL takes about 100 ms to open
// an audio device (longer when it has to try every driver and finds none).
#include <optional>
#include <string>

#include "engine/audio.h"
#include "engine/sdl/sdl_audio.h"

namespace eng {

/// SDL's audio, opened by open(). Until then it keeps what the game asked of the music and the
/// volumes, and plays them when it opens; an effect asked for before then is not played.
class LateAudio : public AudioBackend {
public:
    /// Opens SDL's audio (once) and starts the music the game asked for before.
    void open();
    /// True once open() has run (whether or not a device opened).
    bool isOpened() const { return sdl_.has_value(); }

    /// Plays the effect once; nothing before open().
    void playEffect(const std::string& path) override;
    /// Stops every effect.
    void stopAllEffects() override;
    /// Plays `path` as the music, looping or once; before open(), remembered.
    void playMusic(const std::string& path, bool loop) override;
    /// Stops the music (and forgets music asked for before open()).
    void stopMusic() override;
    /// 0..1; before open(), remembered.
    void setMusicVolume(float v) override;
    /// 0..1; before open(), remembered.
    void setEffectsVolume(float v) override;

private:
    std::optional<SdlAudioBackend> sdl_;
    // What was asked before open():
    std::optional<std::string> music_;
    bool loop_ = false;
    std::optional<float> musicVolume_, effectsVolume_;
};

} // namespace eng

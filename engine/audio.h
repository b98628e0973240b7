#pragma once
// The audio facade: traces each call, resolves files in the pack and clamps volumes to 0..1.
#include <string>

namespace eng {

class Assets;
class Trace;

/// What a sound device does; files arrive as full paths of files that exist.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Plays the sound file at `path` once, beside whatever else plays.
    virtual void playEffect(const std::string& path) = 0;
    /// Stops every effect that is playing now.
    virtual void stopAllEffects() = 0;
    /// Plays the music file at `path` in place of any other music, again and again if `loop`.
    virtual void playMusic(const std::string& path, bool loop) = 0;
    /// Stops the music.
    virtual void stopMusic() = 0;
    /// Sets the music volume, 0 (silent) to 1 (full).
    virtual void setMusicVolume(float v) = 0;
    /// Sets the effects volume, 0 (silent) to 1 (full).
    virtual void setEffectsVolume(float v) = 0;
};

/// A backend that plays nothing (headless runs, tests).
class NullAudioBackend : public AudioBackend {
public:
    void playEffect(const std::string&) override {}
    void stopAllEffects() override {}
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    void setEffectsVolume(float) override {}
};

/// The game's sound interface.
class Audio {
public:
    /// Plays through `backend`, finds files in `assets` and traces to `trace` (none owned; trace may be null).
    Audio(AudioBackend& backend, Assets& assets, Trace* trace)
        : backend_(backend), assets_(assets), trace_(trace) {}
    /// Plays `file` once at pitch 1, pan 0, gain 1; a missing file plays nothing.
    void playEffect(const std::string& file);
    /// Stops every effect that is playing now (traced as `sfx-stop-all`).
    void stopAllEffects();
    /// Plays `file` as the music, looping if `loop`; a missing file plays nothing (traced either way).
    void playMusic(const std::string& file, bool loop);
    /// Stops the music (traced as `music-stop`).
    void stopMusic();
    /// Sets the music volume, clamped to 0..1.
    void setMusicVolume(float v);
    /// Sets the effects volume, clamped to 0..1.
    void setEffectsVolume(float v);
    /// The music volume last set, 0..1.
    float musicVolume() const { return musicVolume_; }
    /// The effects volume last set, 0..1.
    float effectsVolume() const { return effectsVolume_; }

private:
    AudioBackend& backend_;
    Assets& assets_;
    Trace* trace_;
    float musicVolume_ = 1, effectsVolume_ = 1;
};

} // namespace eng

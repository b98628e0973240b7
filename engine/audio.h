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
    virtual void playEffect(const std::string& path) = 0;
    virtual void stopAllEffects() = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float v) = 0;    ///< 0..1
    virtual void setEffectsVolume(float v) = 0;  ///< 0..1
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
    Audio(AudioBackend& backend, Assets& assets, Trace* trace)
        : backend_(backend), assets_(assets), trace_(trace) {}
    /// Plays `file` once at pitch 1, pan 0, gain 1; a missing file plays nothing.
    void playEffect(const std::string& file);
    void stopAllEffects();
    void playMusic(const std::string& file, bool loop);
    void stopMusic();
    /// Sets the music volume, clamped to 0..1.
    void setMusicVolume(float v);
    /// Sets the effects volume, clamped to 0..1.
    void setEffectsVolume(float v);
    float musicVolume() const { return musicVolume_; }
    float effectsVolume() const { return effectsVolume_; }

private:
    AudioBackend& backend_;
    Assets& assets_;
    Trace* trace_;
    float musicVolume_ = 1, effectsVolume_ = 1;
};

} // namespace eng

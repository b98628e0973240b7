#pragma once
// Sound through SDL_mixer; without an audio device it plays nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <SDL_mixer.h>

#include "engine/audio.h"

namespace eng {

/// Why a sound file must not be handed to the decoder, or nullopt when it may be: larger than
/// `maxBytes`, or a RIFF/WAVE file whose sizes claim more bytes than the file holds.
std::optional<std::string> soundFileProblem(const std::string& path, uint64_t maxBytes);

/// The seconds of sound in MPEG audio (MP3) file bytes, summed over every frame a decoder would
/// play: each frame header is read (through a tag and past bytes that are no frame, as decoders
/// resynchronise); 0 when there is none. Read from the frames, not from the first
/// frame's bitrate or a Xing tag, which may lie; it counts the encoder's padding too, so a file
/// may come out a few frames longer than its decoder plays.
double mpegAudioSeconds(std::span<const uint8_t> bytes);

/// At most how many seconds of sound Ogg Vorbis file bytes hold: every packet in the pages'
/// segment tables (a lost page is searched for, as the decoder does), each at most half the
/// stream's long block; nullopt when the bytes are not Ogg Vorbis. Granule positions, which may
/// lie, are not used.
std::optional<double> oggVorbisSecondsAtMost(std::span<const uint8_t> bytes);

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
    /// ...and hold at most this many seconds of sound (3.5 MB of PCM at the device's 44.1 kHz
    /// stereo 16-bit; the pack's longest effect is 1.5 s): a 2 MB MP3 of 8 kbps silence holds
    /// 2000 s, 353 MB decoded.
    static constexpr double kMaxEffectSeconds = 20;
    /// Music streams from its file; this many bytes only bounds what a lying header can claim.
    static constexpr uint64_t kMaxMusicBytes = 64 << 20;

    /// Plays the file once on a free channel (nothing when all are busy); loads each file once.
    /// A file that cannot be played (over kMaxEffectBytes or kMaxEffectSeconds, not an MP3, Ogg
    /// Vorbis or WAV file, lying or unreadable) is named on stderr once and never decoded.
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
    std::optional<std::string> effectLengthProblem(const std::string& path);

    bool open_ = false;
    std::unordered_map<std::string, std::unique_ptr<Mix_Chunk, FreeChunk>> chunks_;  // null: unreadable
    std::unique_ptr<Mix_Music, FreeMusic> music_;
    std::string musicPath_;
    std::unordered_set<std::string> badMusic_;  // named once, never loaded again
};

} // namespace eng

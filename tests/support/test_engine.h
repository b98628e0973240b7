#pragma once
// A complete engine for unit tests: memory store, silent audio, fake images with sizes by name.
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace testing_engine {

/// Decodes "files" whose sizes the test registers; any other file is missing.
class FakeDecoder : public eng::ImageDecoder {
public:
    std::map<std::string, std::pair<int, int>> sizes;  // path -> size
    std::optional<eng::Image> decodeFile(const std::string& path) override;
    std::optional<eng::Image> decodeMemory(const std::vector<uint8_t>& bytes) override;
};

/// Records what the audio facade passes on.
class RecordingAudio : public eng::AudioBackend {
public:
    std::vector<std::string> calls;
    void playEffect(const std::string& p) override { calls.push_back("effect " + p); }
    void stopAllEffects() override { calls.push_back("stop-effects"); }
    void playMusic(const std::string& p, bool loop) override { calls.push_back("music " + p + (loop ? " loop" : " once")); }
    void stopMusic() override { calls.push_back("stop-music"); }
    void setMusicVolume(float v) override { calls.push_back("music-volume " + std::to_string(v)); }
    void setEffectsVolume(float v) override { calls.push_back("effects-volume " + std::to_string(v)); }
};

/// A pack in a fresh temporary folder and a texture cache over it, for pieces that need only
/// pictures; images are registered by name with addImage and exist there as empty files.
class TestPack {
public:
    TestPack();
    ~TestPack();
    TestPack(const TestPack&) = delete;
    TestPack& operator=(const TestPack&) = delete;
    /// Makes `file` an image of w x h pixels in the pack.
    void addImage(const std::string& file, int w, int h);
    /// Makes `file` exist in the pack with `content`.
    void addFile(const std::string& file, const std::string& content = "");

    std::string dir;
    eng::Assets assets;
    FakeDecoder decoder;
    eng::TextureCache textures{assets, decoder};
};

/// Every service of an engine over a TestPack, installed for nobody: engine code is handed
/// what it uses, so the engine's own tests need nothing installed.
class TestServices : public TestPack {
public:
    TestServices();
    ~TestServices();
    /// Steps n frames of 1/60 s.
    void frames(int n);
    /// The trace written so far.
    std::string traceText();

    RecordingAudio audioBackend;
    std::FILE* traceFile;
    eng::Director director;
    eng::Trace trace;
    eng::Audio audio{audioBackend, assets, &trace};
    eng::MemoryStore store;
    eng::LinkOpener links;
    eng::AdNetwork ads;
    eng::Random random{1};
    eng::Engine engine;
};

/// TestServices installed as the process's engine while it lives, as the game's tests need.
class TestEngine : public TestServices {
public:
    TestEngine() { eng::installEngine(&engine); }
    ~TestEngine() { eng::installEngine(nullptr); }
};

} // namespace testing_engine

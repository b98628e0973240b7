// The desktop's sound opens after the first frame: what the game asked before then still plays.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdlib>

#include "hosts/desktop/late_audio.h"

using namespace eng;

namespace {

const std::string kMusic = std::string(ASSET_PACK_DIR) + "/is_bg.mp3";

struct DummyDriver {
    DummyDriver() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    ~DummyDriver() { unsetenv("SDL_AUDIODRIVER"); }
};

TEST(LateAudio, MusicAndVolumesAskedBeforeItOpensPlayWhenItOpens) {
    DummyDriver dummy;
    LateAudio audio;
    audio.setMusicVolume(0.5f);
    audio.setEffectsVolume(0.25f);
    audio.playMusic(kMusic, true);
    audio.playEffect(kMusic);  // dropped: nothing is open
    EXPECT_FALSE(audio.isOpened());
    audio.open();
    ASSERT_TRUE(audio.isOpened());
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 4);
    EXPECT_EQ(Mix_Playing(-1), 0);
    audio.open();  // a second open changes nothing
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    audio.stopMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST(LateAudio, MusicStoppedBeforeItOpensStaysSilent) {
    DummyDriver dummy;
    LateAudio audio;
    audio.playMusic(kMusic, false);
    audio.stopMusic();
    audio.open();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

} // namespace

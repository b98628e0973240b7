// The voice's language a grown-up saves (the `voice` key): heard from the game's start, every
// praise line still asked for, and traced, by its English name.
#include "game/app/entry.h"
#include "game/common/saved_state.h"
#include "tests/game/game_fixture.h"

namespace {

TEST_F(GameTest, TheSavedVoiceNumberNamesALanguageOrFollowsTheDevice) {
    EXPECT_EQ(game::saved::voiceLanguage(), "");  // never set
    const std::pair<int, const char*> cases[] = {{0, ""}, {1, "en"}, {2, "de"}, {3, "es"}, {4, "fr"},
                                                 {5, "it"}, {6, "pt"}, {7, ""},   {-1, ""},  {1 << 30, ""}};
    for (auto [number, code] : cases) {
        te.store.setInt(game::saved::kVoice, number);
        EXPECT_EQ(game::saved::voiceLanguage(), code) << number;
    }
}

TEST_F(GameTest, TheSavedLanguageIsHeardFromTheStartOverTheDevices) {
    te.addFile("manifest.txt", "sound \"all done.de.mp3\" speak \"Alles fertig! [1 2]\"\n"
                               "sound \"all done.fr.mp3\" speak \"Tout est fini ! [1 2]\"\n");
    te.assets.setDeviceLanguages({"fr-FR"});
    te.store.setInt(game::saved::kVoice, 2);
    nativeInit();
    application()->start();
    EXPECT_EQ(te.assets.language(), "de");
    te.audio.playEffect("all done.mp3");
    EXPECT_EQ(te.audioBackend.calls.back(), "effect " + te.dir + "/all done.de.mp3");
    EXPECT_EQ(events().back(), "sfx all done.mp3");

    te.store.setInt(game::saved::kVoice, 0);  // back to the device's
    application()->start();
    EXPECT_EQ(te.assets.language(), "fr");
}

} // namespace

// Which language the spoken lines are heard in: the device's (a desktop's locale variables, a
// page's language list) or the one saved by a grown-up, among the languages the pack speaks;
// English otherwise. The game keeps asking for the same names, and the trace names them.
#include <gtest/gtest.h>

#include "tests/support/test_engine.h"

namespace {

TEST(LanguageCode, IsTheTagsTwoLetterLanguageOrNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"de", "de"},         {"de_DE.UTF-8", "de"}, {"de-AT", "de"}, {"DE", "de"}, {"pt_BR", "pt"},
        {"fr_FR@euro", "fr"}, {"en-GB", "en"},       {"C", ""},       {"C.UTF-8", ""}, {"POSIX", ""},
        {"", ""},             {"deu", ""},           {"d3", ""},      {"../x", ""}, {"..", ""},
        {"d/", ""},           {"zh-Hant-TW", "zh"},  {"e", ""},
    };
    for (auto [tag, code] : cases) EXPECT_EQ(eng::languageCode(tag).value_or(""), code) << "'" << tag << "'";
}

TEST(LocaleLanguages, LanguageListThenTheLocaleVariablesWithoutRepeats) {
    struct Case {
        const char *language, *lcAll, *lcMessages, *lang;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, {}},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", {"de"}},
        {nullptr, nullptr, nullptr, "C.UTF-8", {}},
        {"fr:de_AT", nullptr, nullptr, "en_US.UTF-8", {"fr", "de", "en"}},
        {"", nullptr, nullptr, "es_ES.UTF-8", {"es"}},
        {"::it::", nullptr, nullptr, "POSIX", {"it"}},
        {nullptr, "pt_BR.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", {"pt", "fr", "de"}},
        {"de", "de_CH.UTF-8", nullptr, "de_DE", {"de"}},
        {"../../etc/passwd:x", nullptr, nullptr, nullptr, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::localeLanguages(c.language, c.lcAll, c.lcMessages, c.lang), c.codes)
            << (c.language ? c.language : "-") << " " << (c.lang ? c.lang : "-");
}

TEST(InLanguage, PutsTheCodeBeforeTheExtensionWhereLanguageOfFileFindsIt) {
    EXPECT_EQ(eng::inLanguage("all done.mp3", "de"), "all done.de.mp3");
    EXPECT_EQ(eng::inLanguage("m_random_3.mp3", "fr"), "m_random_3.fr.mp3");
    EXPECT_EQ(eng::inLanguage("noext", "it"), "noext.it");
    const std::pair<const char*, const char*> names[] = {
        {"all done.de.mp3", "de"}, {"all done.mp3", "en"}, {"it.mp3", "en"}, {".de.mp3", "en"}, {"x.deu.mp3", "en"},
        {"ApplyGoldenCross0.5.plist", "en"}, {"a.DE.mp3", "en"}, {"de", "en"}, {".de", "en"}, {"", "en"},
    };
    for (auto [file, code] : names) EXPECT_EQ(eng::languageOfFile(file), code) << file;
}

// A pack that speaks German, French and Portuguese, as its manifest says; "all done" is in both, "super" only
// in English.
class VoiceLanguage : public ::testing::Test {
protected:
    VoiceLanguage() {
        for (const char* f : {"all done.mp3", "all done.de.mp3", "all done.fr.mp3", "super.mp3", "it.mp3", "x.es.png"})
            te.addFile(f);
        te.addFile("manifest.txt",
                   "sound \"all done.mp3\" speak \"All done! [1 2]\"\n"
                   "sound \"all done.de.mp3\" speak \"Alles fertig! [1 2]\"\n"
                   "sound \"all done.fr.mp3\" speak \"Tout est fini ! [1 2]\"\n"
                   "sound \"all done.pt.mp3\" speak \"Tudo pronto! [1 2]\"\n"  // listed, not here (yet)
                   "sound super.mp3 speak \"Super! [1 2]\"\n"
                   "sound it.mp3 synth pop\n"
                   "image x.es.png 1x1\n");
        te.assets.onMissing = [this](const std::string& file) { missing.push_back(file); };
    }
    std::string heard(const std::string& file) {
        te.audioBackend.calls.clear();
        te.audio.playEffect(file);
        return te.audioBackend.calls.empty() ? "" : te.audioBackend.calls.back().substr(te.dir.size() + 8);
    }
    testing_engine::TestEngine te;
    std::vector<std::string> missing;
};

TEST_F(VoiceLanguage, TheSavedChoiceThenTheDevicesFirstLanguageThePackSpeaksElseEnglish) {
    struct Case {
        const char* saved;
        std::vector<std::string> device;
        const char* language;
    };
    const Case cases[] = {
        {"", {}, "en"},
        {"", {"de-AT"}, "de"},
        {"", {"ja", "fr-CA", "de"}, "fr"},          // the first the pack speaks
        {"", {"en-GB", "de"}, "en"},                // English wanted before German
        {"", {"ja", "zh"}, "en"},                   // none the pack speaks
        {"", {"es"}, "en"},                         // only a picture named like a Spanish line
        {"", {"it"}, "en"},                         // "it.mp3" is a file, not Italian
        {"", {"pt-BR"}, "pt"},                      // the manifest lists it, its file is still to come
        {"fr", {"de"}, "fr"},                       // the saved choice first
        {"en", {"de"}, "en"},
        {"ja", {"de"}, "de"},                       // a saved language the pack lacks: the device's
        {"../..", {"de"}, "de"},                    // not a language at all
        {"", {"../fr", "C", "", "d3"}, "en"},
    };
    for (const Case& c : cases) {
        te.assets.setDeviceLanguages(c.device);
        te.assets.setSavedLanguage(c.saved);
        EXPECT_EQ(te.assets.language(), c.language) << "saved '" << c.saved << "', device " << ::testing::PrintToString(c.device);
    }
}

TEST_F(VoiceLanguage, ALineIsHeardInTheLanguageWhereThePackHasItAndTracedByItsName) {
    te.assets.setDeviceLanguages({"de_DE.UTF-8"});
    EXPECT_EQ(heard("all done.mp3"), "all done.de.mp3");
    EXPECT_EQ(heard("super.mp3"), "super.mp3");  // no German "super": the English line
    EXPECT_EQ(heard("none.mp3"), "");
    EXPECT_EQ(missing, std::vector<std::string>{"none.mp3"});  // the plain name, as the game asked
    te.assets.setSavedLanguage("fr");
    EXPECT_EQ(heard("all done.mp3"), "all done.fr.mp3");
    te.assets.setSavedLanguage("");
    EXPECT_EQ(heard("all done.mp3"), "all done.de.mp3");
    te.assets.setDeviceLanguages({"pt"});
    EXPECT_EQ(heard("all done.mp3"), "all done.mp3");  // until the Portuguese file is here
    te.assets.setDeviceLanguages({});
    EXPECT_EQ(heard("all done.mp3"), "all done.mp3");
    const std::string trace = te.traceText();
    EXPECT_EQ(trace.find(".de."), std::string::npos) << trace;
    EXPECT_EQ(trace.find(".fr."), std::string::npos) << trace;
    EXPECT_NE(trace.find("sfx all done.mp3"), std::string::npos) << trace;
}

} // namespace

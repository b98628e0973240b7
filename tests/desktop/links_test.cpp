// Opening links on the desktop: the store-link rewrite and the spawned opener.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "hosts/desktop/desktop_links.h"

using namespace eng;

namespace {

TEST(DesktopUrl, StoreLinksBecomeTheStoresWebPage) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"market://details?id=com.example.game", "https://play.google.com/store/apps/details?id=com.example.game"},
        {"market://details?id=a.b&hl=en", "https://play.google.com/store/apps/details?id=a.b&hl=en"},
        {"https://example.com/privacy", "https://example.com/privacy"},
        {"market://search?q=clean", "market://search?q=clean"},  // only details pages have a web twin
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopUrl(c.in), c.out) << c.in;
}

// A stand-in opener: a script that writes how many arguments it got and each on a line.
class Opener : public ::testing::Test {
protected:
    Opener() {
        std::filesystem::create_directories(dir);
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << out << ".tmp\"\nmv \""
                              << out << ".tmp\" \"" << out << "\"\n";
        chmod(script.c_str(), 0755);
        std::filesystem::remove(out);
    }
    ~Opener() override { std::filesystem::remove_all(dir); }

    // Reaps until the child is collected (at most 5 s) and returns what it wrote.
    std::string finish(DesktopLinkOpener& opener) {
        for (int i = 0; i < 500 && opener.unreaped() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            opener.reap();
        }
        EXPECT_EQ(opener.unreaped(), 0u);
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str();
    }

    // One folder per process: ctest runs the tests of this fixture side by side.
    std::string dir = testing::TempDir() + "links-test-" + std::to_string(::getpid());
    std::string script = dir + "/opener";
    std::string out = dir + "/args";
};

TEST_F(Opener, PassesTheLinkAsOneArgumentWithoutAShell) {
    DesktopLinkOpener opener(script);
    std::string marker = dir + "/shell-ran";
    std::string url = "https://example.com/a b?x=1&y=$(touch " + marker + ");touch " + marker;
    opener.open(url);
    EXPECT_EQ(finish(opener), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(Opener, OpensTheWebPageOfAStoreLink) {
    DesktopLinkOpener opener(script);
    opener.open("market://details?id=com.example");
    EXPECT_EQ(finish(opener), "1\nhttps://play.google.com/store/apps/details?id=com.example\n");
}

TEST_F(Opener, RefusesWhatTheOpenerWouldReadAsAnOption) {
    DesktopLinkOpener opener(script);
    opener.open("--version");
    opener.open("");
    EXPECT_EQ(opener.unreaped(), 0u);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(DesktopLinkOpener, AMissingOpenerIsReportedNotFatal) {
    DesktopLinkOpener opener("tidyhome-no-such-opener");
    opener.open("https://example.com");
    EXPECT_EQ(opener.unreaped(), 0u);
}

} // namespace

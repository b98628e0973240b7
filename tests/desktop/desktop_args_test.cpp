// The desktop's command line.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "hosts/desktop/desktop_host.h"

using namespace eng;

namespace {

// Feeds argument lists to the parser and checks both outcomes: a bad list must return nothing and
// write one exact line, a good one must fill the matching fields. The number in each message is
// the 1-based position of the argument at fault, with no program name in the list:
// '--strict-assets' comes third, so it is reported as 3.
TEST(DesktopArgs, TakesTheHostOptionsAndNothingHeadless) {
    struct Case { std::vector<const char*> args; const char* error; };
    const Case cases[] = {
        {{"--script", "a.script"}, "command line:1: unknown option '--script'"},
        {{"--prefs", "p.txt", "--strict-assets"}, "command line:3: unknown option '--strict-assets'"},
        {{"--frames", "3"}, "command line:1: unknown option '--frames'"},
        {{"--seed", "1.5"}, "command line:2: --seed: '1.5' is not a whole number"},
        {{"--assets"}, "command line:1: --assets needs a directory"},
    };
    for (const Case& c : cases) {
        std::ostringstream err;
        EXPECT_FALSE(parseDesktopArgs(int(c.args.size()), c.args.data(), err));
        // Comparing the whole stream, newline included, also fails the case if a second message
        // follows the first.
        EXPECT_EQ(err.str(), std::string(c.error) + "\n");
    }
    std::ostringstream err;
    const char* good[] = {"--assets", "pack", "--prefs", "p.txt", "--trace", "-", "--seed", "7"};
    auto o = parseDesktopArgs(8, good, err);
    ASSERT_TRUE(o) << err.str();
    EXPECT_EQ(o->host.assetsDir, "pack");
    EXPECT_EQ(o->host.prefsFile, "p.txt");
    EXPECT_EQ(o->host.traceFile, "-");
    EXPECT_EQ(o->host.seed, 7u);
    EXPECT_FALSE(o->adCard);
    const char* withCard[] = {"--ad-card", "--seed", "7"};
    auto card = parseDesktopArgs(3, withCard, err);
    ASSERT_TRUE(card) << err.str();
    EXPECT_TRUE(card->adCard);
}

} // namespace

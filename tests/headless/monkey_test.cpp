// The monkey through the game binary: seeded random input reaches every screen and fails nothing.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

TEST(Monkey, ReachesEveryScreenOfTheGameAndExitsZero) {
    TempDir dir;
    ProgramResult r = runProgram({TIDYHOME_BIN, "--headless", "--assets", ASSET_PACK_DIR, "--strict-assets",
                                  "--monkey", "100000", "--seed", "1", "--trace", dir.file("trace.txt")},
                                 dir.file("out"), dir.file("err"), 120);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("monkey: 10000"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("longest frame step"), std::string::npos) << r.err;
    for (const char* scene : {"Scene_Home", "Scene_Selection", "Scene_Loading", "Scene_Kitchen", "Scene_Room_Cleaning",
                              "Scene_TV_Lounch", "Scene_Clothes_Washing", "Scene_Balcony", "Scene_Bathroom"})
        EXPECT_NE(r.err.find(std::string(" ") + scene + " "), std::string::npos) << scene << " not reached:\n" << r.err;
    std::ifstream in(dir.file("trace.txt"));
    std::string trace(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(trace.find(" start\n"), std::string::npos);
    EXPECT_NE(trace.find(" scene Scene_Bathroom\n"), std::string::npos);
    EXPECT_NE(trace.find(" store-set level "), std::string::npos);
}

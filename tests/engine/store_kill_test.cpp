// The preferences file under kill -9: a child writes in a loop and is killed at random moments;
// every time, the file holds the value before or after the write that was cut, and a refused
// file that the child was setting aside is still there byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/store.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes level = 1, 2, 3, ... above what the file holds, telling the parent after each write.
[[noreturn]] void writeForever(const std::string& path, int ack) {
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);  // the set-aside line
    eng::FileStore store(path);
    for (int v = store.getInt("level", 0) + 1;; ++v) {
        store.setInt("level", v);
        if (write(ack, &v, sizeof v) != sizeof v) _exit(1);
    }
}

} // namespace

TEST(FileStoreKill, EveryKillLeavesTheOldOrTheNewValueAndKeepsRefusedFiles) {
    TempDir dir;
    const std::string path = dir.file("prefs.txt");
    std::mt19937 rng(20261224);
    int value = 0;  // what the file held before the cycle
    int killedMidWrite = 0, writes = 0;
    std::string planted;  // a refused file not yet set aside
    for (int cycle = 0; cycle < 300; ++cycle) {
        if (cycle % 7 == 3) {  // a file the child must refuse and keep
            planted = "junk from cycle " + std::to_string(cycle) + "\n";
            std::ofstream(path, std::ios::binary | std::ios::trunc) << planted;
            value = 0;  // the child starts from defaults
        }
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            writeForever(path, pipeFds[1]);
        }
        close(pipeFds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 25000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        int acked = value, v = 0;
        while (read(pipeFds[0], &v, sizeof v) == sizeof v) acked = v;
        close(pipeFds[0]);
        if (fs::exists(path + ".tmp")) ++killedMidWrite;

        std::string text = slurp(path);
        if (!planted.empty() && text == planted) continue;  // killed before it was set aside: untouched
        if (!planted.empty()) {
            bool kept = false;
            for (const auto& entry : fs::directory_iterator(dir.path))
                if (entry.path().filename().string().rfind("prefs.txt.corrupt", 0) == 0 && slurp(entry.path()) == planted)
                    kept = true;
            EXPECT_TRUE(kept) << "cycle " << cycle << ": the refused file is lost";
            planted.clear();
        }
        // The file is whole: the value acknowledged last, or the one whose write was cut.
        int got = -1;
        if (!text.empty()) {
            ASSERT_EQ(std::sscanf(text.c_str(), "level %d\n", &got), 1) << "cycle " << cycle << ": " << text;
            EXPECT_EQ(text, "level " + std::to_string(got) + "\n") << "cycle " << cycle;
        } else {
            got = 0;  // no write finished since the file was set aside
        }
        EXPECT_TRUE(got == acked || got == acked + 1) << "cycle " << cycle << ": " << got << " after " << acked;
        writes += got - value;
        value = got;
    }
    EXPECT_GT(writes, 50);  // the children got real writes done between kills
    std::printf("300 kills, %d of them with a temporary file left behind; %d writes\n", killedMidWrite, writes);
}

// The preferences file under kill -9: a child writes in a loop and is killed at random moments;
// every time, the file holds the value before or after the write that was cut, and a refused
// file that the child was setting aside is still there byte for byte. Two copies of the game
// writing one file, killed and started again, both keep saving.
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

// Removes the temporary files that killed saves left behind; returns how many there were.
int removeTemporaries(const std::string& dir) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("prefs.txt.tmp", 0) == 0) {
            fs::remove(entry.path());
            ++n;
        }
    return n;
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
        if (removeTemporaries(dir.path) > 0) ++killedMidWrite;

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

namespace {

// Writes level = base + 1, base + 2, ... in a loop, telling the parent after each write; its
// saves' complaints (if any) go to `errFile`.
[[noreturn]] void writeAsCopy(const std::string& path, int base, int ack, const std::string& errFile) {
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(err, 2);
    eng::FileStore store(path);
    for (int v = base + 1;; ++v) {
        store.setInt("level", v);
        if (write(ack, &v, sizeof v) != sizeof v) _exit(1);
    }
}

// A copy of the game writing in a child process.
struct Copy {
    pid_t pid = -1;
    int acks = -1;  // the read end of its pipe
    void start(const std::string& path, int base, const std::string& errFile) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            writeAsCopy(path, base, fds[1], errFile);
        }
        close(fds[1]);
        acks = fds[0];
    }
    // Waits for the next finished write.
    void awaitWrite() const {
        int v;
        ASSERT_EQ(read(acks, &v, sizeof v), ssize_t(sizeof v));
    }
    // Forgets the writes told so far.
    void drain() const {
        int flags = fcntl(acks, F_GETFL);
        fcntl(acks, F_SETFL, flags | O_NONBLOCK);
        int v;
        while (read(acks, &v, sizeof v) == sizeof v) {}
        fcntl(acks, F_SETFL, flags);
    }
    void kill9() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(acks);
    }
};

} // namespace

TEST(FileStoreKill, TwoCopiesOnOneFileBothKeepSaving) {
    TempDir dir;
    const std::string path = dir.file("prefs.txt");
    constexpr int kCopyA = 1000000, kCopyB = 2000000;
    std::mt19937 rng(20270104);
    int lastA = kCopyA, lastB = kCopyB;  // the newest value of each copy seen in the file
    int endedOnA = 0, endedOnB = 0;      // cycles that ended on each copy's value
    for (int cycle = 0; cycle < 60; ++cycle) {
        Copy a, b;
        a.start(path, lastA, dir.file("a.err"));
        b.start(path, lastB, dir.file("b.err"));
        a.awaitWrite();
        b.awaitWrite();
        // Both race for a while; one is killed at a random moment, mid-write or not; the other
        // must still be saving after it: two more writes, then it is killed too.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng)));
        Copy& first = cycle % 2 ? b : a;
        Copy& second = cycle % 2 ? a : b;
        first.kill9();
        second.drain();
        second.awaitWrite();
        second.awaitWrite();
        second.kill9();
        removeTemporaries(dir.path);

        // The file is whole and holds a newer value of the copy killed last.
        std::string text = slurp(path);
        int got = -1;
        ASSERT_EQ(std::sscanf(text.c_str(), "level %d\n", &got), 1) << "cycle " << cycle << ": " << text;
        EXPECT_EQ(text, "level " + std::to_string(got) + "\n") << "cycle " << cycle;
        const bool byA = got > kCopyA && got < kCopyB;
        EXPECT_EQ(byA, &second == &a) << "cycle " << cycle << ": " << got << ": a copy stopped saving";
        int& last = byA ? lastA : lastB;
        EXPECT_GT(got, last) << "cycle " << cycle << ": no newer save";
        last = std::max(last, got);
        ++(byA ? endedOnA : endedOnB);
    }
    // No save of either copy failed, and each kept saving to the end.
    EXPECT_EQ(slurp(dir.file("a.err")) + slurp(dir.file("b.err")), "");
    EXPECT_EQ(endedOnA, 30);
    EXPECT_EQ(endedOnB, 30);
    std::printf("60 cycles: copy A saved %d times, copy B %d times\n", lastA - kCopyA, lastB - kCopyB);
}

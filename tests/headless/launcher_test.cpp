// The tidyhome binary: headless it loads no SDL library, and it starts the desktop game beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool mentionsSdl(const std::string& text) { return text.find("libSDL") != std::string::npos; }

TEST(Launcher, TheHeadlessBinaryLinksNoSdl) {
    TempDir dir;
    std::string cmd = "ldd " + std::string(TIDYHOME_BIN) + " > " + dir.file("ldd.txt");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string libs = slurp(dir.file("ldd.txt"));
    EXPECT_NE(libs.find("libc.so"), std::string::npos) << libs;
    EXPECT_FALSE(mentionsSdl(libs)) << libs;
}

// The run is held in the middle, after a shot has decoded the home screen's pictures: its trace
// goes into a pipe that is read no further until its memory map has been looked at.
TEST(Launcher, AHeadlessRunWithShotsMapsNoSdl) {
    TempDir dir;
    std::ofstream script(dir.file("hold.script"));
    script << "wait 1\nshot home.png\n";
    for (int i = 0; i < 20000; ++i) script << "tap 20 20\n";  // ~0.5 MB of trace lines after the shot
    script.close();
    const std::string fifo = dir.file("trace");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    std::string bin = TIDYHOME_BIN, pack = ASSET_PACK_DIR, scriptFile = dir.file("hold.script");
    std::vector<char*> argv = {bin.data(), const_cast<char*>("--headless"), const_cast<char*>("--assets"), pack.data(),
                               const_cast<char*>("--script"), scriptFile.data(), const_cast<char*>("--trace"),
                               const_cast<char*>(fifo.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Read with a deadline, holding the pipe open both ways so that neither side can block the
    // other for good: a run that dies or stalls fails the test instead of hanging it.
    int trace = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(trace, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string seen;
    int status = 0;
    bool exited = false;
    // Reads what the run wrote until `mark` shows (or, with none, until the run has exited).
    auto readUntil = [&](const std::string& mark) {
        char buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{trace, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                ssize_t n = read(trace, buffer, sizeof buffer);
                if (n > 0) seen.append(buffer, size_t(n));
            } else if (exited) {
                return true;  // gone, and all it wrote is read
            }
            if (!mark.empty() && seen.find(mark) != std::string::npos) return true;
            if (!exited && waitpid(pid, &status, WNOHANG) == pid) exited = true;
        }
        return false;
    };
    EXPECT_TRUE(readUntil(" shot home.png\n")) << seen.substr(0, 2000);
    EXPECT_FALSE(exited) << "the run was not held while it had pictures decoded";
    std::string maps = slurp("/proc/" + std::to_string(pid) + "/maps");
    EXPECT_NE(maps.find("libpng"), std::string::npos) << maps;
    EXPECT_FALSE(mentionsSdl(maps)) << maps;

    EXPECT_TRUE(readUntil(""));
    close(trace);
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(std::filesystem::exists(dir.file("home.png")));
}

TEST(Launcher, StartsTheDesktopGameBesideItOrSaysWhyNot) {
    TempDir dir;
    // The desktop game reads the command line: an unknown option is its error, status 2.
    ProgramResult desktop = runProgram({TIDYHOME_BIN, "--no-such-option"}, dir.file("out"), dir.file("err"), 30);
    EXPECT_EQ(desktop.status, 2) << desktop.err;
    EXPECT_NE(desktop.err.find("unknown option '--no-such-option'"), std::string::npos) << desktop.err;

    // Alone in a folder, tidyhome names the desktop game it cannot find.
    const std::string alone = dir.file("tidyhome");
    std::filesystem::copy_file(TIDYHOME_BIN, alone);
    ProgramResult missing = runProgram({alone}, dir.file("out"), dir.file("err"), 30);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot start the desktop game " + dir.file("tidyhome-desktop")), std::string::npos)
        << missing.err;
}

} // namespace

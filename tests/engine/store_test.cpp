// The preferences file's saves: their temporary files, the file's mode, failed saves, and where
// the desktop keeps the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/host.h"
#include "engine/store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_engine.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Directory iteration has no defined order, so the names are sorted to let tests compare the
// complete listing. That comparison also catches stray files no test thought to ask about.
std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Counts newline characters, so text after the last newline doesn't count as a line.
int lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// Sets an environment variable for one scope (nullptr unsets it) and puts it back after.
struct ScopedEnv {
    std::string name;
    // Empty optional means the variable was unset, which is different from set to "". The
    // destructor needs that difference to choose between unsetenv and setenv.
    std::optional<std::string> was;
    ScopedEnv(const char* n, const char* value) : name(n) {
        // The old value is copied before setenv runs, because changing the environment may
        // invalidate the pointer getenv returned.
        if (const char* v = std::getenv(n)) was = v;
        if (value) setenv(n, value, 1);
        else unsetenv(n);
    }
    ~ScopedEnv() {
        if (was) setenv(name.c_str(), was->c_str(), 1);
        else unsetenv(name.c_str());
    }
};

} // namespace

TEST(FileStoreSave, APlantedTemporaryLinkIsNotWrittenThroughAndTheFileKeepsItsMode) {
    TempDir dir;
    const std::string path = dir.file("prefs.txt");
    dir.write("prefs.txt", "level 1\n");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);  // a parent made it private
    dir.write("precious.txt", "not yours\n");
    // Opening this name for writing would follow the link and overwrite precious.txt, so a save
    // has to avoid it.
    ASSERT_EQ(symlink(dir.file("precious.txt").c_str(), (path + ".tmp").c_str()), 0);
    // ...and where this process's first save would put its own temporary file.
    const std::string guessed = "prefs.txt.tmp." + std::to_string(getpid()) + ".1";
    ASSERT_EQ(symlink(dir.file("precious.txt").c_str(), dir.file(guessed).c_str()), 0);

    FileStore store(path);
    store.setInt("level", 2);
    store.setInt("level", 3);

    EXPECT_EQ(slurp(path), "level 3\n");
    EXPECT_EQ(slurp(dir.file("precious.txt")), "not yours\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file-type bits and leaves the permissions. A save replaces the file by
    // renaming a new one over it, so 0600 survives only if the mode is carried over to the new
    // file.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(fs::is_symlink(path + ".tmp"));  // left alone, not followed, not removed
    EXPECT_EQ(names(dir.path), (std::vector<std::string>{"precious.txt", "prefs.txt", "prefs.txt.tmp", guessed}));
}

TEST(FileStoreSave, AFailedSaveIsThatSaveAloneAndIsSaidOnceUntilOneSucceeds) {
    TempDir dir;
    const std::string path = dir.file("prefs.txt");
    FileStore store(path);
    store.setInt("level", 1);
    // Something takes the file's place for a while: a rename cannot replace a folder.
    fs::remove(path);
    // From here the rename at the end of a save fails, although the surrounding folder is still
    // writable.
    fs::create_directory(path);
    testing::internal::CaptureStderr();
    store.setInt("level", 2);
    store.setInt("level", 3);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_NE(err.find(path + " could not be written"), std::string::npos) << err;
    // Failed saves don't switch the store to memory only; it goes on trying, which is what lets
    // the write of 4 below reach the disk.
    EXPECT_TRUE(store.persists());
    // The single entry is the folder in the way, so both failed saves cleaned up after themselves.
    EXPECT_EQ(names(dir.path), std::vector<std::string>{"prefs.txt"});  // no temporary file left

    fs::remove(path);
    testing::internal::CaptureStderr();
    store.setInt("level", 4);  // tries again, and succeeds
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(slurp(path), "level 4\n");
    EXPECT_EQ(store.getInt("level", 0), 4);

    fs::remove(path);
    fs::create_directory(path);
    testing::internal::CaptureStderr();
    // The successful save of 4 re-armed the message; without that, this failure would be silent
    // like the one for 3.
    store.setInt("level", 5);  // a new failure after a success is said again
    EXPECT_EQ(lines(testing::internal::GetCapturedStderr()), 1);
}

TEST(FileStoreSave, OldTemporaryFilesOfKilledSavesAreRemovedAtStart) {
    TempDir dir;
    const std::string path = dir.file("prefs.txt");
    dir.write("prefs.txt", "level 1\n");
    dir.write("prefs.txt.tmp.99.1", "level 7\n");  // a kill left it an hour ago
    dir.write("prefs.txt.tmp", "level 8\n");       // the fixed name of earlier versions
    dir.write("prefs.txt.tmp.98.3", "level 9\n");  // another copy is saving right now
    dir.write("other.txt.tmp.1.1", "x\n");
    // Age separates leftovers from saves in progress. prefs.txt.tmp.98.3 isn't aged below, so it
    // keeps its fresh time and must survive, while other.txt.tmp.1.1 is old but belongs to another
    // file and must survive too.
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* old : {"prefs.txt.tmp.99.1", "prefs.txt.tmp", "other.txt.tmp.1.1"})
        fs::last_write_time(dir.file(old), anHourAgo);
    // The link's target doesn't exist, so asking for its time through the link fails. Startup must
    // cope with that and leave the link in place.
    ASSERT_EQ(symlink("nowhere", dir.file("prefs.txt.tmp.97.1").c_str()), 0);

    FileStore store(path);
    // The leftovers hold 7, 8 and 9, so reading 1 shows that none of them was taken for the real
    // file.
    EXPECT_EQ(store.getInt("level", 0), 1);
    EXPECT_EQ(names(dir.path),
              (std::vector<std::string>{"other.txt.tmp.1.1", "prefs.txt", "prefs.txt.tmp.97.1", "prefs.txt.tmp.98.3"}));
}

TEST(UserPrefsFile, FollowsTheXdgRulesAndNeverTheWorkingFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        // No value means there is no usable place, which is expected when neither variable holds
        // an absolute path. An empty string counts as unset for both, as the {"", "/home/kid"} and
        // {"data", ""} rows show.
        std::optional<std::string> file;
    };
    const Case cases[] = {
        {"/data", "/home/kid", "/data/tidyhome/prefs.txt"},
        {nullptr, "/home/kid", "/home/kid/.local/share/tidyhome/prefs.txt"},
        {"", "/home/kid", "/home/kid/.local/share/tidyhome/prefs.txt"},
        {"data", "/home/kid", "/home/kid/.local/share/tidyhome/prefs.txt"},  // relative: ignored
        {"/data", nullptr, "/data/tidyhome/prefs.txt"},
        {nullptr, nullptr, std::nullopt},
        {"data", "", std::nullopt},
        {"./data", "home", std::nullopt},
    };
    for (const Case& c : cases) {
        // Both variables are set afresh for each row and restored at the end of the round, so no
        // row sees the values of another.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(userPrefsFile(), c.file) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST(UserPrefsFile, WithoutAHomeTheDesktopSaysSoOnceAndKeepsValuesInMemory) {
    TempDir dir;
    const fs::path was = fs::current_path();
    // The working folder is now an empty one, so a preferences file written relative to it would
    // show up in the final listing.
    fs::current_path(dir.path);
    {
        // A relative XDG_DATA_HOME is ignored and HOME is unset, so no preferences path can be
        // found.
        ScopedEnv xdg("XDG_DATA_HOME", "relative"), home("HOME", nullptr);
        testing_engine::FakeDecoder decoder;
        NullAudioBackend audio;
        HostOptions options;
        options.assetsDir = dir.path;
        testing::internal::CaptureStderr();
        Host host(options, {.decoder = decoder, .audio = audio});
        host.engine().store.setInt("level", 3);
        // The capture spans both the construction of the host and a setInt, so the one line
        // allowed covers start and save together.
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(err), 1) << err;
        EXPECT_NE(err.find("HOME is not set"), std::string::npos) << err;
        EXPECT_EQ(host.engine().store.getInt("level", 0), 3);
    }
    // The working folder belongs to the whole process, so it is put back for the tests that run
    // after this one.
    fs::current_path(was);
    EXPECT_TRUE(names(dir.path).empty());  // nothing written in the working folder
}

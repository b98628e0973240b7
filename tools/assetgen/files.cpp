// Small file and process helpers of the generator.
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "assetgen.h"

extern char** environ;

namespace assetgen {

void writeFileAtomic(const std::string& path, const void* bytes, size_t size) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        // Pushes buffered bytes out now, so a full disk shows in the stream's state before the
        // rename replaces the old file.
        out.flush();
        if (!out) throw Failure(0, "cannot write " + tmp);
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) throw Failure(0, "cannot write " + path + ": " + ec.message());
}

// args must not be empty: args[0] is looked up on PATH. No shell parses the rest, so spaces need
// no quoting.
bool runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);  // rubberband chats even with -q
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    // Death by a signal counts as failure, like a nonzero exit status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace assetgen

#pragma once
// Runs a program as a child with its output captured, within a time limit and, when asked, a
// bounded address space.
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

struct ProgramResult {
    int status = -1;       ///< the exit status; -1 when killed or never started
    bool timedOut = false;
    std::string out, err;
};

/// Runs `args` with stdout and stderr in `outFile` and `errFile`; kills it after `seconds`.
/// `addressSpace` > 0 bounds the child's address space (RLIMIT_AS, bytes).
inline ProgramResult runProgram(const std::vector<std::string>& args, const std::string& outFile,
                                const std::string& errFile, double seconds, uint64_t addressSpace = 0) {
    ProgramResult r;
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        if (addressSpace > 0) {
            rlimit limit{addressSpace, addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return r;
    int status = 0;
    for (int waited = 0;; ++waited) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (waited * 0.01 > seconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!r.timedOut && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    auto slurp = [](const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    r.out = slurp(outFile);
    r.err = slurp(errFile);
    return r;
}

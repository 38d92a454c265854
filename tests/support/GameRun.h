#pragma once
// Runs the built executable with a command line and collects its stdout.
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct RunResult {
    int exitCode = -1;
    std::string out;
};

/// Runs a shell command line and collects its stdout and exit status.
inline RunResult runShell(const std::string& cmd) {
    RunResult r;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

/// `env` holds assignments for the run ("SDL_VIDEODRIVER=offscreen ..."),
/// put ahead of the program as a shell line would.
inline RunResult runGame(const std::string& args, const std::string& env = "") {
    return runShell(env + (env.empty() ? "" : " ") + std::string(DEEPSHOT_BINARY_DIR) + "/deepshot " + args);
}

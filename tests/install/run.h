// Running a program to its end: its exit code and what it wrote on each stream.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace install_test {

struct Ran {
    int exit_code = -1;  // -1: did not exit normally
    std::string out, err;
};

// Runs argv (looked up on PATH) in `dir`, with `env` added to ours; waits for its end.
inline Ran run(const std::vector<std::string>& argv, const std::filesystem::path& dir = {},
               const std::vector<std::string>& env = {}) {
    const auto base = std::filesystem::temp_directory_path() / ("nugaroll-run-" + std::to_string(::getpid()));
    const std::string out_path = base.string() + ".out", err_path = base.string() + ".err";
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string dir_text = dir.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        if (!dir_text.empty() && ::chdir(dir_text.c_str()) != 0) _exit(126);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) _exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execvp(args[0], args.data());
        _exit(127);
    }
    Ran ran;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) ran.exit_code = WEXITSTATUS(status);
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    ran.out = slurp(out_path);
    ran.err = slurp(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return ran;
}

// The build installed into a fresh folder with cmake --install; empty when the install failed.
inline std::filesystem::path install_into(const std::filesystem::path& prefix) {
    std::filesystem::remove_all(prefix);
    const Ran ran = run({NUGAROLL_CMAKE, "--install", NUGAROLL_BUILD_DIR, "--prefix", prefix.string()});
    if (ran.exit_code != 0) return {};
    return prefix;
}

}  // namespace install_test

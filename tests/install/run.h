// Running a program to its end, as a child of the tests' own (tests/support/child.h): its exit
// code and what it wrote on each stream.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child.h"

namespace install_test {

struct Ran {
    int exit_code = -1;  // -1: did not exit normally
    std::string out, err;
};

// Runs argv (looked up on PATH) in `dir`, with `env` added to ours (see test_support::Child);
// waits for its end.
inline Ran run(const std::vector<std::string>& argv, const std::filesystem::path& dir = {},
               const std::vector<std::string>& env = {}) {
    const auto base = std::filesystem::temp_directory_path() / ("nugaroll-run-" + std::to_string(::getpid()));
    const std::filesystem::path out_path = base.string() + ".out", err_path = base.string() + ".err";
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    test_support::Child child = test_support::Child::start(argv, dir, out_path, env, err_path);
    Ran ran;
    if (const auto status = child.wait(std::chrono::hours(1)); status && WIFEXITED(*status))
        ran.exit_code = WEXITSTATUS(*status);
    auto slurp = [](const std::filesystem::path& path) {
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

// A child process for tests: started in a folder of its choosing with its output to a file and
// its own environment, waited for with a limit, and killed when it goes out of scope.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child(Child&& o) noexcept { *this = std::move(o); }
    Child& operator=(Child&& o) noexcept {
        if (this != &o) {
            stop(SIGKILL);
            m_pid = std::exchange(o.m_pid, -1);
            m_status = o.m_status;
            m_done = o.m_done;
        }
        return *this;
    }
    ~Child() { stop(SIGKILL); }

    // Runs argv (looked up on PATH) in `dir`, its output to `log` (its errors to `err_log` when
    // given), with `env` added to ours: each "NAME=value" set, each bare "NAME" left out. It reads
    // nothing: its input is /dev/null.
    static Child start(const std::vector<std::string>& argv, const std::filesystem::path& dir = {},
                       const std::filesystem::path& log = "/dev/null", const std::vector<std::string>& env = {},
                       const std::filesystem::path& err_log = {}) {
        // Everything the child needs is built before fork: after it only exec-safe calls run.
        std::vector<std::string> env_text;
        for (const std::string& x : env)
            if (x.find('=') != std::string::npos) env_text.push_back(x);
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (std::none_of(env.begin(), env.end(),
                             [&](const std::string& x) { return x.substr(0, x.find('=')) == name; }))
                env_text.push_back(entry);
        }
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env_text) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const std::string dir_text = dir.string(), log_text = log.string();
        const std::string err_text = err_log.empty() ? log_text : err_log.string();

        Child c;
        c.m_pid = fork();
        if (c.m_pid == 0) {
            // A test killed from outside takes its X server and game with it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (!dir_text.empty() && chdir(dir_text.c_str()) != 0) _exit(126);
            const int fd = open(log_text.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            const int err = err_text == log_text ? fd : open(err_text.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            const int in = open("/dev/null", O_RDONLY);
            if (fd >= 0) dup2(fd, 1);
            if (err >= 0) dup2(err, 2);
            if (in >= 0) dup2(in, 0);
            for (const int opened : {fd, err, in})
                if (opened > 2 && (opened != err || err != fd)) close(opened);
            execvpe(args[0], args.data(), envp.data());
            _exit(127);
        }
        return c;
    }

    pid_t pid() const { return m_pid; }
    bool running() { return m_pid > 0 && !poll(); }

    // The wait status once the process has ended within `limit`, else nothing.
    std::optional<int> wait(std::chrono::steady_clock::duration limit, const std::function<void()>& meanwhile = {}) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0) {
            if (poll()) return m_status;
            if (std::chrono::steady_clock::now() > end) return std::nullopt;
            if (meanwhile) meanwhile();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_status;
    }

    void stop(int sig) {
        if (m_pid <= 0) return;
        if (!poll()) {
            kill(m_pid, sig);
            if (!wait(std::chrono::seconds(3))) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &m_status, 0);
            }
        }
        m_pid = -1;
    }

private:
    bool poll() {
        if (m_done) return true;
        if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_done = true;
        return m_done;
    }

    pid_t m_pid = -1;
    int m_status = 0;
    bool m_done = false;
};

inline std::string describe_status(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}  // namespace test_support

// A stand-in for the speech service: a server on a Unix socket that speaks the Speech Synthesis
// Interface Protocol as speech-dispatcher does, far enough for the game, and records what its
// clients ask for. Or one that takes connections and never answers, as a hung service does, or one
// that answers the first command of each connection with nonsense: an empty line, garbage, a cut
// off code and the connection closed, continuation lines without end, bytes without a line end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class SpeechService {
public:
    enum class Manner { answers, hangs, empty_line, garbage, cut_off, endless_lines, endless_bytes };

    // Listens at `path` (SPEECHD_ADDRESS=unix_socket:<path> reaches it).
    explicit SpeechService(std::filesystem::path path, Manner manner = Manner::answers)
        : m_path(std::move(path)), m_manner(manner) {
        // bind fails on a path that exists, so a socket file left by an earlier run has to go
        // first.
        std::filesystem::remove(m_path);
        m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, 8) != 0) {
            // On failure no thread starts: listening() is false, the record stays empty and
            // cpu_ns() gives 0.
            close(m_listener);
            m_listener = -1;
            return;
        }
        m_thread = std::thread([this] { serve(); });
    }
    // The thread must be joined before the listener is closed, since serve() polls it until it
    // sees m_stop, at most about 20 ms later when idle.
    ~SpeechService() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_listener >= 0) close(m_listener);
        std::filesystem::remove(m_path);
    }
    SpeechService(const SpeechService&) = delete;
    SpeechService& operator=(const SpeechService&) = delete;

    bool listening() const { return m_listener >= 0; }
    // How connections made from now on are answered.
    void answer_as(Manner manner) { m_manner = manner; }
    std::string address() const { return "unix_socket:" + m_path.string(); }

    // What clients did, in order: "connect", "speak <text>" (its lines joined by '\n'), "cancel",
    // "language <code>", "quit", "close", and every other command as "command <line>".
    std::vector<std::string> record() const {
        std::lock_guard lock(m_mutex);
        return m_record;
    }
    // Counts every connection ever made, including those closed since.
    int connections() const {
        const auto r = record();
        return static_cast<int>(std::count(r.begin(), r.end(), "connect"));
    }
    // Waits until `ok` holds for the record, at most `limit`; whether it came to hold.
    bool wait_for(const std::function<bool(const std::vector<std::string>&)>& ok,
                  std::chrono::steady_clock::duration limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        // The condition is tried at least once, even with a limit of zero. It gets a copy taken
        // under the lock but runs outside it, so it may itself call record() or connections().
        do {
            if (ok(record())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    // The CPU time the service's own thread has taken, in nanoseconds: what a benchmark of its
    // client, in the same process, leaves out.
    double cpu_ns() {
        clockid_t clock;
        timespec t{};
        if (!m_thread.joinable() || pthread_getcpuclockid(m_thread.native_handle(), &clock) != 0 ||
            clock_gettime(clock, &t) != 0)
            return 0;
        return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
    }

private:
    struct Client {
        int fd;
        Manner manner;
        std::string in{};
        bool data = false;  // between SPEAK and the line "."
        std::string text{};
        bool streaming = false;  // sending without end
    };

    void note(std::string what) {
        std::lock_guard lock(m_mutex);
        m_record.push_back(std::move(what));
    }

    void serve() {
        std::vector<Client> clients;
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
            for (const Client& c : clients)
                fds.push_back({c.fd, static_cast<short>(POLLIN | (c.streaming ? POLLOUT : 0)), 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    clients.push_back({fd, m_manner.load()});
                    note("connect");
                }
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                Client& c = clients[i - 1];
                if (c.streaming && (fds[i].revents & POLLOUT)) stream(c);
                if (c.fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buffer[4096];
                const ssize_t n = read(c.fd, buffer, sizeof buffer);
                if (n <= 0) {
                    note("close");
                    close(c.fd);
                    c.fd = -1;
                    continue;
                }
                c.in.append(buffer, static_cast<std::size_t>(n));
                for (std::size_t end; c.fd >= 0 && (end = c.in.find("\r\n")) != std::string::npos;) {
                    const std::string line = c.in.substr(0, end);
                    c.in.erase(0, end + 2);
                    if (c.manner == Manner::answers)
                        answer(c, line);
                    else if (c.manner != Manner::hangs)
                        answer_badly(c);
                }
            }
            clients.erase(std::remove_if(clients.begin(), clients.end(), [](const Client& c) { return c.fd < 0; }),
                          clients.end());
        }
        for (const Client& c : clients) close(c.fd);
    }

    // Ignores the case of the line only, so `word` must be given in capitals: "speak" matches
    // "SPEAK".
    static bool starts(const std::string& line, const char* word) {
        const std::size_t n = std::strlen(word);
        if (line.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::toupper(static_cast<unsigned char>(line[i])) != word[i]) return false;
        return true;
    }

    void send(Client& c, const std::string& reply) {
        const std::string out = reply + "\r\n";
        (void)!::send(c.fd, out.data(), out.size(), MSG_NOSIGNAL);
    }

    void drop(Client& c) {
        note("close");
        close(c.fd);
        c.fd = -1;
    }

    // The first command answered with nonsense; the endless ones go on as long as the client reads.
    void answer_badly(Client& c) {
        if (c.streaming) return;
        switch (c.manner) {
        case Manner::empty_line: send(c, ""); break;
        case Manner::garbage: send(c, "\x01\xff garbage ~~ 9z"); break;
        case Manner::cut_off:
            (void)!::send(c.fd, "22", 2, MSG_NOSIGNAL);
            drop(c);
            break;
        default:
            fcntl(c.fd, F_SETFL, fcntl(c.fd, F_GETFL) | O_NONBLOCK);
            c.streaming = true;
            stream(c);
            break;
        }
    }

    void stream(Client& c) {
        static const std::string lines = [] {
            std::string out;
            for (int i = 0; i < 256; ++i) out += "200-more\r\n";
            return out;
        }();
        static const std::string bytes(4096, 'x');
        const std::string& out = c.manner == Manner::endless_lines ? lines : bytes;
        if (::send(c.fd, out.data(), out.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN && errno != EINTR) drop(c);
    }

    // A client is either giving commands or, after SPEAK, sending text. Text lines get no reply
    // until the lone "." ends them, so a "CANCEL" among them is spoken text and not a command.
    void answer(Client& c, const std::string& line) {
        if (c.data) {
            if (line == ".") {
                c.data = false;
                note("speak " + c.text);
                // A hyphen after the code marks a line with more to follow, a space the last one:
                // the first message gets "225-1", then "225 OK MESSAGE QUEUED".
                send(c, "225-" + std::to_string(++m_messages));
                send(c, "225 OK MESSAGE QUEUED");
                return;
            }
            if (!c.text.empty()) c.text += '\n';
            // The client doubles a leading dot so that its text can't be taken for the end mark:
            // "..5" is recorded as ".5".
            c.text += line.starts_with("..") ? line.substr(1) : line;
            return;
        }
        if (starts(line, "SPEAK")) {
            c.data = true;
            c.text.clear();
            send(c, "230 OK RECEIVING DATA");
        } else if (starts(line, "CANCEL")) {
            note("cancel");
            send(c, "210 OK CANCELED");
        } else if (starts(line, "QUIT")) {
            note("quit");
            send(c, "231 HAPPY HACKING");
        } else if (starts(line, "SET SELF LANGUAGE ")) {
            note("language " + line.substr(std::strlen("SET SELF LANGUAGE ")));
            send(c, "201 OK LANGUAGE SET");
        } else if (starts(line, "SET SELF CLIENT_NAME")) {
            // This command, the priority and the client id request are answered but leave nothing
            // in the record.
            send(c, "208 OK CLIENT NAME SET");
        } else if (starts(line, "SET SELF PRIORITY")) {
            send(c, "202 OK PRIORITY SET");
        } else if (starts(line, "HISTORY GET CLIENT_ID")) {
            send(c, "245-1");
            send(c, "245 OK CLIENT ID SENT");
        } else {
            // Any other command is accepted, so the client carries on, and noted for the test to
            // see.
            note("command " + line);
            send(c, "200 OK");
        }
    }

    std::filesystem::path m_path;
    std::atomic<Manner> m_manner;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_record;
    // Numbers messages across all clients; only the service's thread touches it, so it needs no
    // lock.
    int m_messages = 0;
};

}  // namespace test_support

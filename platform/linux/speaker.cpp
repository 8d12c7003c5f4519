// The speaker: a client of the speech service's own protocol (the Speech Synthesis Interface
// Protocol: one command a line, each answered by lines of a three-digit code), the transport of the
// speaker's thread (platform/speaker_thread.cpp). Nothing is loaded into the game for it, and
// whatever the service sends is read with bounds: a reply that is malformed, too long or too slow
// ends the talk with one line of why, never the game.
#include "platform/speaker_thread.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// What a reply may take: the service answers each command at once with a line or two, so these
// leave room for any reply it sends and hold a service that sends without end to a few KiB.
constexpr auto reply_time = std::chrono::seconds(10);
constexpr std::size_t reply_bytes = 16 * 1024;
constexpr std::size_t reply_lines = 64;
// How long a service started on demand has to come up.
constexpr auto spawn_time = std::chrono::seconds(5);
// Where the service listens when no address is given, and the port of its network socket.
constexpr const char* default_port = "6560";

// Why the talk with the service is over.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string system_error(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Where the service is reached: SPEECHD_ADDRESS as `unix_socket:PATH` or `inet_socket:HOST:PORT`,
// else the user's own socket under the runtime folder, which is started on demand.
struct Address {
    bool inet = false;
    std::string path, host, port;
    bool spawn = false;
    std::string shown;
};

// The user's runtime folder, else the user's cache folder, as the service itself chooses.
std::string default_socket() {
    std::string base;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        base = runtime;
    } else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) {
        base = cache;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.cache";
    } else {
        throw Failure("cannot reach the speech service (neither XDG_RUNTIME_DIR nor HOME is set)");
    }
    return base + "/speech-dispatcher/speechd.sock";
}

Address address() {
    Address a;
    const char* named = std::getenv("SPEECHD_ADDRESS");
    if (!named || !*named) {
        a.path = default_socket();
        a.spawn = true;
        a.shown = a.path;
        return a;
    }
    const std::string_view text(named);
    const std::size_t colon = text.find(':');
    const std::string_view method = text.substr(0, colon);
    const std::string_view rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    if (method == "unix_socket") {
        a.path = rest.empty() ? default_socket() : std::string(rest);
        a.shown = a.path;
    } else if (method == "inet_socket") {
        a.inet = true;
        // HOST:PORT, HOST alone, or nothing for the service on this machine.
        const std::size_t last = rest.rfind(':');
        const std::string_view port = last == std::string_view::npos ? std::string_view() : rest.substr(last + 1);
        const bool numeric = !port.empty() && port.find_first_not_of("0123456789") == std::string_view::npos;
        const std::string_view host = numeric ? rest.substr(0, last) : rest;
        a.host = host.empty() ? "127.0.0.1" : std::string(host);
        a.port = numeric ? std::string(port) : default_port;
        a.shown = a.host + ":" + a.port;
    } else {
        throw Failure("cannot reach the speech service (SPEECHD_ADDRESS '" + std::string(text) +
                      "' is neither unix_socket:PATH nor inet_socket:HOST:PORT)");
    }
    return a;
}

// Waits until `fd` is ready for `events`, at most until `deadline`; whether it is.
bool wait_for(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

// Connects a socket without blocking beyond `deadline`; the socket, or -1 with errno.
int connect_to(int family, const sockaddr* to, socklen_t size, Clock::time_point deadline) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, to, size) == 0) return fd;
    int error = errno;
    if (error == EINPROGRESS) {
        socklen_t length = sizeof error;
        if (!wait_for(fd, POLLOUT, deadline))
            error = ETIMEDOUT;
        else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error == 0) return fd;
    }
    ::close(fd);
    errno = error;
    return -1;
}

// One connection to the service; closed with it.
class Connection {
public:
    Connection() = default;
    ~Connection() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects as `client`, starting the service first where that is ours to do.
    void open(const std::string& client) {
        const Address where = address();
        std::string why = connect(where);
        if (m_fd < 0 && where.spawn) {
            spawn(where);
            const auto until = Clock::now() + spawn_time;
            while ((why = connect(where)).size() && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (m_fd < 0) throw Failure("cannot reach the speech service at " + where.shown + " (" + why + ")");
        if (const int code = command("SET SELF CLIENT_NAME " + user() + ":" + client + ":main"); !ok(code))
            throw Failure("the speech service refused the client (" + std::to_string(code) + ")");
        command("SET SELF PRIORITY MESSAGE");
    }

    void say(const std::string& text, const std::string& language) {
        if (language != m_language && ok(command("SET SELF LANGUAGE " + one_line(language)))) m_language = language;
        if (command("SPEAK") != 230) return;
        // The text's lines, a line that starts with a dot given one more, then the line "." alone.
        std::string data;
        for (std::size_t at = 0; at <= text.size();) {
            std::size_t end = text.find_first_of("\r\n", at);
            if (end == std::string::npos) end = text.size();
            if (text.compare(at, 1, ".") == 0) data += '.';
            data.append(text, at, end - at);
            data += "\r\n";
            if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
            at = end + 1;
        }
        data += ".\r\n";
        const auto deadline = Clock::now() + reply_time;
        send(data, deadline);
        reply(deadline);
    }
    void cancel() { command("CANCEL SELF"); }
    void quit() { command("QUIT"); }

private:
    static bool ok(int code) { return code >= 200 && code < 300; }

    // A text that cannot break the line of a command.
    static std::string one_line(std::string text) {
        for (char& c : text)
            if (static_cast<unsigned char>(c) < ' ' || c == ':') c = '_';
        return text;
    }

    static std::string user() {
        passwd entry{}, *found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
            return one_line(found->pw_name);
        return "unknown";
    }

    // Connects to the service at `where`; the empty text, or why not.
    std::string connect(const Address& where) {
        const auto deadline = Clock::now() + reply_time;
        if (!where.inet) {
            sockaddr_un to{};
            to.sun_family = AF_UNIX;
            if (where.path.size() >= sizeof to.sun_path) return "the socket's path is too long";
            std::memcpy(to.sun_path, where.path.c_str(), where.path.size() + 1);
            m_fd = connect_to(AF_UNIX, reinterpret_cast<const sockaddr*>(&to), sizeof to, deadline);
            return m_fd < 0 ? std::strerror(errno) : "";
        }
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (const int error = ::getaddrinfo(where.host.c_str(), where.port.c_str(), &hints, &found); error != 0)
            return ::gai_strerror(error);
        std::string why = "no address";
        for (const addrinfo* a = found; a && m_fd < 0; a = a->ai_next) {
            m_fd = connect_to(a->ai_family, a->ai_addr, a->ai_addrlen, deadline);
            if (m_fd < 0) why = std::strerror(errno);
        }
        ::freeaddrinfo(found);
        return m_fd < 0 ? why : "";
    }

    // Starts the service at the user's own socket, as its clients do for the desktop's screen
    // reader; it goes on by itself, and is waited for only while it starts.
    static void spawn(const Address& where) {
        std::vector<std::string> words{"speech-dispatcher", "--spawn",       "--communication-method",
                                       "unix_socket",       "--socket-path", where.path};
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&files);
        for (const int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_RDWR, 0);
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        pid_t child = -1;
        const int error = ::posix_spawnp(&child, argv[0], &files, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        if (error != 0) return;
        const auto until = Clock::now() + spawn_time;
        while (::waitpid(child, nullptr, WNOHANG) == 0 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // Sends `line` and reads its reply; the reply's code.
    int command(const std::string& line) {
        const auto deadline = Clock::now() + reply_time;
        send(line + "\r\n", deadline);
        return reply(deadline);
    }

    void send(std::string_view data, Clock::time_point deadline) {
        while (!data.empty()) {
            const ssize_t n = ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n > 0) {
                data.remove_prefix(static_cast<std::size_t>(n));
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!wait_for(m_fd, POLLOUT, deadline)) throw Failure("the speech service takes nothing in");
            } else if (n < 0 && errno != EINTR) {
                throw Failure(system_error("the speech service's connection broke", errno));
            }
        }
    }

    // A reply: lines of one code, each but the last with '-' after it, the last with ' '.
    int reply(Clock::time_point deadline) {
        std::size_t bytes = 0;
        int code = -1;
        for (std::size_t lines = 1;; ++lines) {
            const std::string line = read_line(deadline, bytes);
            const bool numbered = line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                                  std::isdigit(static_cast<unsigned char>(line[1])) &&
                                  std::isdigit(static_cast<unsigned char>(line[2])) &&
                                  (line[3] == '-' || line[3] == ' ');
            const int its = numbered ? std::atoi(line.substr(0, 3).c_str()) : -1;
            if (!numbered || (code >= 0 && its != code)) throw Failure("the speech service's reply is malformed");
            code = its;
            if (line[3] == ' ') return code;
            if (lines >= reply_lines) throw Failure("the speech service's reply has too many lines");
        }
    }

    // The next line of a reply, without its line end; `bytes` counts what the reply has taken.
    std::string read_line(Clock::time_point deadline, std::size_t& bytes) {
        for (;;) {
            if (const std::size_t end = m_in.find('\n'); end != std::string::npos) {
                bytes += end + 1;
                if (bytes > reply_bytes) throw Failure("the speech service's reply is too long");
                std::string line = m_in.substr(0, end > 0 && m_in[end - 1] == '\r' ? end - 1 : end);
                m_in.erase(0, end + 1);
                return line;
            }
            if (bytes + m_in.size() > reply_bytes) throw Failure("the speech service's reply is too long");
            if (!wait_for(m_fd, POLLIN, deadline)) throw Failure("the speech service did not answer in time");
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                m_in.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0) {
                throw Failure("the speech service closed the connection");
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                throw Failure(system_error("the speech service's connection broke", errno));
            }
        }
    }

    int m_fd = -1;
    std::string m_in;  // what the service sent and is not read yet
    std::string m_language;
};

// The service's protocol as the speaker's thread speaks it.
class SsipTransport final : public SpeakerTransport {
public:
    explicit SsipTransport(const std::string& client) { m_connection.open(client); }
    void say(const std::string& text, const std::string& language) override { m_connection.say(text, language); }
    void cancel() override { m_connection.cancel(); }
    void quit() override { m_connection.quit(); }

private:
    Connection m_connection;
};

}  // namespace

std::unique_ptr<SpeakerTransport> open_speaker_transport(const std::string& client) {
    return std::make_unique<SsipTransport>(client);
}

}  // namespace platform

// Whether a screen reader runs, as the desktop's accessibility bus says it: the property
// ScreenReaderEnabled of org.a11y.Status, which the bus's launcher (org.a11y.Bus on the session
// bus) keeps in step with the screen reader and the desktop's own setting for it. The game links
// no D-Bus library: this is a client of the protocol's own, enough for one question, on a thread
// of its own and bounded in time and size, so that a bus that is slow, hung or not there holds
// nothing of the game. The launcher is not started for the question (NO_AUTO_START): where it does
// not run, no screen reader speaks through it.
#include "platform/screen_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace platform {

struct ScreenReaderQuery::Shared {
    std::mutex mutex;
    std::function<void(bool)> answer;  // emptied when the query is destroyed
};

namespace {

using Clock = std::chrono::steady_clock;

// The whole question, from the connection to the answer; and the most a message may hold.
constexpr auto question_time = std::chrono::seconds(2);
constexpr std::uint32_t message_limit = 64 * 1024;

// The session bus's socket: the first unix address of DBUS_SESSION_BUS_ADDRESS ("unix:path=…" or
// "unix:abstract=…", with other keys after commas), else the bus in the runtime folder.
std::optional<std::pair<sockaddr_un, socklen_t>> bus_socket() {
    std::string path;
    bool abstract = false;
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        for (std::string_view rest = address; !rest.empty() && path.empty();) {
            const std::size_t end = std::min(rest.find(';'), rest.size());
            std::string_view entry = rest.substr(0, end);
            rest.remove_prefix(std::min(end + 1, rest.size()));
            if (!entry.starts_with("unix:")) continue;
            entry.remove_prefix(5);
            while (!entry.empty()) {
                const std::size_t comma = std::min(entry.find(','), entry.size());
                const std::string_view pair = entry.substr(0, comma);
                entry.remove_prefix(std::min(comma + 1, entry.size()));
                if (pair.starts_with("path=") || pair.starts_with("abstract=")) {
                    abstract = pair.starts_with("abstract=");
                    path = std::string(pair.substr(pair.find('=') + 1));
                }
            }
        }
        // A value may hold bytes escaped as %XX.
        std::string plain;
        for (std::size_t at = 0; at < path.size(); ++at) {
            if (path[at] == '%' && at + 2 < path.size()) {
                plain += static_cast<char>(std::strtol(path.substr(at + 1, 2).c_str(), nullptr, 16));
                at += 2;
            } else {
                plain += path[at];
            }
        }
        path = plain;
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        path = std::string(runtime) + "/bus";
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t room = sizeof address.sun_path - (abstract ? 1 : 0);
    if (path.empty() || path.size() >= room) return std::nullopt;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    // A path with its closing NUL; an abstract name after its opening one.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return std::pair(address, length);
}

// A connection with a deadline: every wait ends by it.
class Link {
public:
    Link(int fd, Clock::time_point deadline) : m_fd(fd), m_deadline(deadline) {}
    ~Link() { ::close(m_fd); }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool wait(short events) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{m_fd, events, 0};
        return ::poll(&p, 1, static_cast<int>(left)) == 1 && (p.revents & events);
    }
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
            } else if (n < 0 && errno != EINTR && (errno != EAGAIN || !wait(POLLOUT))) {
                return false;
            }
        }
        return true;
    }
    // Exactly `count` bytes more into `into`.
    bool read(std::string& into, std::size_t count) {
        const std::size_t end = into.size() + count;
        while (into.size() < end) {
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, std::min(sizeof buffer, end - into.size()), 0);
            if (n > 0)
                into.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EINTR && (errno != EAGAIN || !wait(POLLIN))))
                return false;
        }
        return true;
    }
    // One line of the authentication, without its "\r\n", at most 512 bytes.
    bool line(std::string& out) {
        out.clear();
        while (out.size() < 512) {
            if (!read(out, 1)) return false;
            if (out.ends_with("\r\n")) {
                out.resize(out.size() - 2);
                return true;
            }
        }
        return false;
    }

private:
    int m_fd;
    Clock::time_point m_deadline;
};

// A message written as the protocol lays it out, little-endian, each value aligned from its start.
class Writer {
public:
    std::string bytes;
    void align(std::size_t n) {
        while (bytes.size() % n) bytes += '\0';
    }
    void byte(std::uint8_t b) { bytes += static_cast<char>(b); }
    void u32(std::uint32_t v) {
        align(4);
        for (int k = 0; k < 4; ++k) byte(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    void string(std::string_view s) {
        u32(static_cast<std::uint32_t>(s.size()));
        bytes += s;
        byte(0);
    }
    void signature(std::string_view s) {
        byte(static_cast<std::uint8_t>(s.size()));
        bytes += s;
        byte(0);
    }
};

// A method call: its header fields (path, interface, member, destination, the body's signature)
// and its body, which is laid out from an 8-aligned start as the header's end is.
std::string method_call(std::uint32_t serial, std::string_view path, std::string_view interface,
                        std::string_view member, std::string_view destination, std::string_view signature,
                        const std::string& body) {
    Writer m;
    m.byte('l');
    m.byte(1);    // a method call
    m.byte(0x2);  // NO_AUTO_START
    m.byte(1);    // the protocol's version
    m.u32(static_cast<std::uint32_t>(body.size()));
    m.u32(serial);
    m.u32(0);  // the fields' length, below
    const std::size_t start = m.bytes.size();
    const auto field = [&](std::uint8_t code, std::string_view type, std::string_view value) {
        m.align(8);
        m.byte(code);
        m.signature(type);
        if (type == "g")
            m.signature(value);
        else
            m.string(value);
    };
    field(1, "o", path);
    if (!interface.empty()) field(2, "s", interface);
    field(3, "s", member);
    field(6, "s", destination);
    if (!signature.empty()) field(8, "g", signature);
    const auto length = static_cast<std::uint32_t>(m.bytes.size() - start);
    for (int k = 0; k < 4; ++k) m.bytes[start - 4 + k] = static_cast<char>(length >> (8 * k));
    m.align(8);
    return m.bytes + body;
}

// A message read back: its type, the serial it answers, and its body.
struct Reply {
    std::uint8_t type = 0;
    std::optional<std::uint32_t> reply_serial;
    std::string signature;
    std::string body;
    bool big = false;
};

class Reader {
public:
    Reader(std::string_view bytes, bool big) : m_bytes(bytes), m_big(big) {}
    bool ok() const { return m_ok; }
    std::size_t at() const { return m_at; }
    void align(std::size_t n) {
        while (m_at % n) skip(1);
    }
    void skip(std::size_t n) {
        if (m_at + n > m_bytes.size()) m_ok = false;
        m_at = std::min(m_at + n, m_bytes.size());
    }
    std::uint8_t byte() {
        if (m_at >= m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        return static_cast<std::uint8_t>(m_bytes[m_at++]);
    }
    std::uint32_t u32() {
        align(4);
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t b = byte();
            v |= m_big ? b << (8 * (3 - k)) : b << (8 * k);
        }
        return v;
    }
    std::string text(std::size_t length) {
        if (m_at + length + 1 > m_bytes.size()) {
            m_ok = false;
            return {};
        }
        std::string out(m_bytes.substr(m_at, length));
        m_at += length + 1;
        return out;
    }

private:
    std::string_view m_bytes;
    bool m_big;
    std::size_t m_at = 0;
    bool m_ok = true;
};

std::uint32_t u32_at(const std::string& bytes, std::size_t at, bool big) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
        const auto b = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]));
        v |= big ? b << (8 * (3 - k)) : b << (8 * k);
    }
    return v;
}

// The next message on the link, bounded; nothing when it is malformed or too large.
std::optional<Reply> next_message(Link& link) {
    std::string head;
    if (!link.read(head, 16) || (head[0] != 'l' && head[0] != 'B') || head[3] != 1) return std::nullopt;
    const bool big = head[0] == 'B';
    const std::uint32_t body_length = u32_at(head, 4, big), fields_length = u32_at(head, 12, big);
    if (body_length > message_limit || fields_length > message_limit) return std::nullopt;
    const std::size_t fields_end = 16 + fields_length;
    const std::size_t body_start = (fields_end + 7) / 8 * 8;
    std::string bytes = head;
    if (!link.read(bytes, body_start - 16 + body_length)) return std::nullopt;
    Reply reply;
    reply.type = static_cast<std::uint8_t>(head[1]);
    reply.big = big;
    Reader fields(std::string_view(bytes).substr(0, fields_end), big);
    fields.skip(16);
    while (fields.ok() && fields.at() < fields_end) {
        fields.align(8);
        const std::uint8_t code = fields.byte();
        const std::string type = fields.text(fields.byte());
        if (type == "u") {
            const std::uint32_t value = fields.u32();
            if (code == 5) reply.reply_serial = value;
        } else if (type == "s" || type == "o") {
            fields.text(fields.u32());
        } else if (type == "g") {
            const std::string value = fields.text(fields.byte());
            if (code == 8) reply.signature = value;
        } else {
            return std::nullopt;
        }
    }
    if (!fields.ok()) return std::nullopt;
    reply.body = bytes.substr(body_start);
    return reply;
}

// The question itself: whether the bus says a screen reader runs.
bool screen_reader_running() {
    const auto address = bus_socket();
    if (!address) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    Link link(fd, Clock::now() + question_time);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address->first), address->second) != 0 &&
        (errno != EINPROGRESS && errno != EAGAIN))
        return false;
    if (!link.wait(POLLOUT)) return false;
    // The authentication: the user's own, as the kernel vouches for it.
    std::string uid = std::to_string(::getuid()), hex;
    for (const char c : uid) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 0xF];
    }
    std::string line;
    if (!link.send(std::string_view("\0", 1)) || !link.send("AUTH EXTERNAL " + hex + "\r\n") || !link.line(line) ||
        !line.starts_with("OK ") || !link.send("BEGIN\r\n"))
        return false;
    Writer get;
    get.string("org.a11y.Status");
    get.string("ScreenReaderEnabled");
    if (!link.send(
            method_call(1, "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", "org.freedesktop.DBus", "", "")) ||
        !link.send(
            method_call(2, "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get", "org.a11y.Bus", "ss", get.bytes)))
        return false;
    // The bus's greeting and its signals come first; the answer is the reply to the second call.
    for (int messages = 0; messages < 32; ++messages) {
        const auto reply = next_message(link);
        if (!reply) return false;
        if (reply->reply_serial != 2u) continue;
        // An error (no launcher, no such property) is no screen reader.
        if (reply->type != 2 || reply->signature != "v") return false;
        Reader body(reply->body, reply->big);
        const std::string type = body.text(body.byte());
        const std::uint32_t value = body.u32();
        return body.ok() && type == "b" && value == 1;
    }
    return false;
}

}  // namespace

ScreenReaderQuery::ScreenReaderQuery(std::function<void(bool running)> answer) : m_shared(std::make_shared<Shared>()) {
    m_shared->answer = std::move(answer);
    // Left to end by itself: a query outlived by the game tells no one.
    std::thread([shared = m_shared] {
        const bool running = screen_reader_running();
        std::lock_guard lock(shared->mutex);
        if (shared->answer) shared->answer(running);
        shared->answer = nullptr;
    }).detach();
}

ScreenReaderQuery::~ScreenReaderQuery() {
    std::lock_guard lock(m_shared->mutex);
    m_shared->answer = nullptr;
}

}  // namespace platform

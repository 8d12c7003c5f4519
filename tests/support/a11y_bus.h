// A session bus of the test's own (the real dbus-daemon, on a socket in the test's folder) with a
// stand-in for the accessibility bus's launcher on it: the name org.a11y.Bus, whose object
// /org/a11y/bus answers the property ScreenReaderEnabled of org.a11y.Status as the test sets it,
// counting the questions. Or a launcher that takes the name and never answers, as a hung one does.
#pragma once

#include <dbus/dbus.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/child.h"

namespace test_support {

// Runs a private dbus-daemon as a child process and plays the launcher on it from a background
// thread. The constructor does the whole setup in order: config file, daemon, socket, connection,
// name and finally the thread, so a null connection afterwards means some step failed. From then
// on the thread reads messages and passes each to answer(), while the test's thread reads only the
// atomic counter and the connection pointer. The destructor undoes this in reverse, joining the
// thread before the connection it uses is closed.
class AccessibilityBus {
public:
    enum class Manner { answers, hangs };

    AccessibilityBus(const std::filesystem::path& folder, bool screen_reader, Manner manner = Manner::answers)
        : m_socket(folder / "session-bus"), m_screen_reader(screen_reader), m_manner(manner) {
        // A socket file left by an earlier run would end the wait below at once, before the new
        // daemon listens.
        std::filesystem::remove(m_socket);
        const std::filesystem::path config = folder / "session-bus.conf";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the daemon reads it.
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:path="
                              << m_socket.string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        // With --nofork the daemon stays our direct child, so stopping m_daemon reaches it.
        m_daemon = Child::start({"dbus-daemon", "--nofork", "--nosyslog", "--config-file=" + config.string()}, folder,
                                folder / "session-bus.log");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(m_socket) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        DBusError error;
        dbus_error_init(&error);
        m_connection = dbus_connection_open_private(address().c_str(), &error);
        // The bus requires registration before any other request. On failure the connection
        // becomes null, which skips the name request.
        if (m_connection && !dbus_bus_register(m_connection, &error)) close_connection();
        if (m_connection && dbus_bus_request_name(m_connection, "org.a11y.Bus", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
                                DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
            close_connection();
        dbus_error_free(&error);
        if (m_connection) m_thread = std::thread([this] { serve(); });
    }
    ~AccessibilityBus() {
        // serve() sees this after its current wait of at most 20 ms.
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        close_connection();
        m_daemon.stop(SIGTERM);
    }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // Whether the bus runs with the launcher's name taken.
    bool ready() const { return m_connection != nullptr; }
    std::string address() const { return "unix:path=" + m_socket.string(); }
    // How many times ScreenReaderEnabled was asked for.
    int questions() const { return m_questions; }

private:
    void close_connection() {
        if (!m_connection) return;
        // A private connection must be closed before its last reference is dropped.
        dbus_connection_close(m_connection);
        dbus_connection_unref(m_connection);
        m_connection = nullptr;
    }

    void serve() {
        // Returns false once the connection is lost, which also ends the thread.
        while (!m_stop && dbus_connection_read_write(m_connection, 20)) {
            // One read may bring several messages, so the queue is emptied before waiting again;
            // each popped message is ours to unref.
            while (DBusMessage* message = dbus_connection_pop_message(m_connection)) {
                answer(message);
                dbus_message_unref(message);
            }
        }
    }

    void answer(DBusMessage* message) {
        if (!dbus_message_is_method_call(message, DBUS_INTERFACE_PROPERTIES, "Get") ||
            std::strcmp(dbus_message_get_path(message), "/org/a11y/bus") != 0)
            return;
        const char *interface = nullptr, *property = nullptr;
        if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                                   DBUS_TYPE_INVALID))
            return;
        if (std::strcmp(interface, "org.a11y.Status") != 0 || std::strcmp(property, "ScreenReaderEnabled") != 0) return;
        // Counted before the manner is looked at, so questions() also rises for a launcher that
        // hangs.
        ++m_questions;
        if (m_manner == Manner::hangs) return;
        DBusMessage* reply = dbus_message_new_method_return(message);
        DBusMessageIter body, variant;
        dbus_message_iter_init_append(reply, &body);
        dbus_message_iter_open_container(&body, DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING, &variant);
        // D-Bus reads a 32-bit dbus_bool_t through the pointer, so a C++ bool would be too small.
        const dbus_bool_t value = m_screen_reader ? TRUE : FALSE;
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
        dbus_message_iter_close_container(&body, &variant);
        dbus_connection_send(m_connection, reply, nullptr);
        // Sending only queues the reply; flushing writes it out now.
        dbus_connection_flush(m_connection);
        dbus_message_unref(reply);
    }

    std::filesystem::path m_socket;
    bool m_screen_reader;
    Manner m_manner;
    Child m_daemon;
    DBusConnection* m_connection = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_questions{0};
};

}  // namespace test_support

/*
 * Starts helper programs for the shell tests and talks to a private X server over XCB. Process
 * forks a child in its own process group and applies environment overrides, where an empty value
 * unsets a variable. The child sends stderr to a file and stdin and stdout to /dev/null, then runs
 * the program. Its destructor kills the group unless the exit was already collected. XSession
 * starts Xvfb, or Xephyr inside another session, reads the display number the server reports
 * through a pipe, connects, and keeps the first screen; ok() reports whether all of that worked.
 * Its helpers make one blocking request each and free the reply.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace shell_test {

// A child process with an environment of its own; killed when this goes.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& stderrFile = "/dev/null") {
        // The child branch never returns: it either runs the program or ends with 127, so a
        // program that cannot be started shows up as exit code 127.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setpgid(0, 0);
            for (const auto& [name, value] : env) {
                // An empty value removes the variable: {"DISPLAY", ""} runs the program with no
                // DISPLAY at all.
                if (value.empty()) {
                    ::unsetenv(name.c_str());
                } else {
                    ::setenv(name.c_str(), value.c_str(), 1);
                }
            }
            const int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // If the file cannot be opened, the child keeps the parent's stderr.
            if (err >= 0)
                ::dup2(err, 2);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            // The pointers point into `argv`'s strings, which live until execvp replaces the
            // process.
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
    }
    ~Process() {
        // Only a process whose exit has not been collected is killed; after waitExit stored a
        // status, the pid may already belong to another process.
        if (m_pid > 0 && !m_status) {
            ::kill(-m_pid, SIGKILL);
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return m_pid; }
    // The exit code once the process ended within `ms` (-1 for a signal), else nothing.
    std::optional<int> waitExit(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // Polls every 20 ms without blocking; once a status is stored, later calls return it at
        // once. An exit with code 3 gives 3, and death by a signal gives -1.
        while (!m_status) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (std::chrono::steady_clock::now() > end)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return m_status;
    }
    // A zero wait makes this a single check that does not block.
    bool running() { return !waitExit(0); }

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// A private X server (Xvfb) on a free display, with a connection of the test's own.
class XSession {
public:
    // One screen of `geometry`; `more` adds server arguments (further screens, extensions).
    explicit XSession(const char* geometry = "640x480x24", std::vector<std::string> more = {})
        : XSession({"Xvfb", "-screen", "0", geometry}, std::move(more), {}) {}

    // A nested server (Xephyr) in a window of `host`: its screen can change size (`xrandr -s`)
    // and it can report heads through Xinerama only (`+xinerama`).
    static std::unique_ptr<XSession> nested(const XSession& host, std::vector<std::string> args) {
        return std::unique_ptr<XSession>(
            new XSession({"Xephyr"}, std::move(args), {{"DISPLAY", host.display()}}));
    }

private:
    XSession(std::vector<std::string> args, std::vector<std::string> more,
             std::map<std::string, std::string> env) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        // With -displayfd the server picks a free display itself and writes its number, then a
        // newline, to the pipe's write end; -nolisten tcp keeps it off the network.
        args.insert(args.end(), {"-displayfd", std::to_string(fds[1]), "-nolisten", "tcp"});
        args.insert(args.end(), more.begin(), more.end());
        m_server = std::make_unique<Process>(args, env);
        ::close(fds[1]);
        std::string number;
        char c;
        // Reads one byte at a time up to the newline: "5\n" gives the display ":5".
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        // Each early return leaves m_screen null, so ok() is false; the server process, if
        // started, is still killed when the session goes.
        if (number.empty())
            return;
        m_display = ":" + number;
        m_connection = xcb_connect(m_display.c_str(), nullptr);
        // xcb_connect returns a connection object even when it fails, and the destructor
        // disconnects that object too.
        if (xcb_connection_has_error(m_connection) != 0)
            return;
        // Only the first screen is used, whatever screens the server was given.
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    }
public:
    ~XSession() {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    bool ok() const { return m_screen != nullptr; }
    const std::string& display() const { return m_display; }
    xcb_connection_t* connection() const { return m_connection; }
    // Valid only when ok() is true.
    xcb_window_t root() const { return m_screen->root; }

    // A plain mapped window of the root, filled with `pixel` (0xRRGGBB).
    xcb_window_t createWindow(int x, int y, int width, int height, std::uint32_t pixel) {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {pixel};
        // Positions and sizes are narrowed to X's 16-bit fields.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, root(), std::int16_t(x),
                          std::int16_t(y), std::uint16_t(width), std::uint16_t(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_BACK_PIXEL,
                          values);
        xcb_map_window(m_connection, window);
        // Flushed so the server has the requests before the test goes on; no reply is awaited.
        xcb_flush(m_connection);
        return window;
    }
    void destroyWindow(xcb_window_t window) {
        xcb_destroy_window(m_connection, window);
        xcb_flush(m_connection);
    }

    // The window that has the input focus.
    xcb_window_t focus() {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t window = reply ? reply->focus : XCB_NONE;
        std::free(reply);
        return window;
    }

    // A rectangle of a window's contents as 0xRRGGBB values, row by row, or nothing.
    std::optional<std::vector<std::uint32_t>> pixels(xcb_window_t window, int x, int y, int width,
                                                     int height) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(x),
                          std::int16_t(y), std::uint16_t(width), std::uint16_t(height), ~0u),
            nullptr);
        if (!reply)
            return std::nullopt;
        std::optional<std::vector<std::uint32_t>> result;
        const std::size_t count = std::size_t(width) * std::size_t(height);
        // Read only at depth 24 or more with at least 4 bytes per pixel; otherwise nothing is
        // returned even though the server answered. Each pixel's first three bytes are taken as
        // blue, green, red: 0x33 0x22 0x11 gives 0x112233.
        if (reply->depth >= 24 && std::size_t(xcb_get_image_data_length(reply)) >= 4 * count) {
            const std::uint8_t* p = xcb_get_image_data(reply);
            result.emplace(count);
            for (std::size_t i = 0; i < count; ++i, p += 4)
                (*result)[i] = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        }
        std::free(reply);
        return result;
    }

    // The pixel at (x, y) of a window's contents as 0xRRGGBB, or nothing.
    std::optional<std::uint32_t> pixel(xcb_window_t window, int x, int y) {
        const auto one = pixels(window, x, y, 1, 1);
        return one ? std::optional<std::uint32_t>(one->front()) : std::nullopt;
    }

    // Waits up to `ms` for the pixel to have `color`.
    bool waitForPixel(xcb_window_t window, int x, int y, std::uint32_t color, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            // An empty result never equals `color`, so a failed read just waits for the next try.
            if (pixel(window, x, y) == color)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The viewable windows of the root that a process (its _NET_WM_PID) has put up.
    std::vector<xcb_window_t> windowsOf(pid_t pid) {
        std::vector<xcb_window_t> windows;
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root()), nullptr);
        if (!tree)
            return windows;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        // Each direct child of the root costs two round trips: its map state and its pid property.
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                nullptr);
            // The property must be exactly one 32-bit CARDINAL, 4 bytes, for its value to be
            // compared with the pid.
            if (viewable && property && xcb_get_property_value_length(property) == 4 &&
                *static_cast<const std::uint32_t*>(xcb_get_property_value(property)) ==
                    std::uint32_t(pid))
                windows.push_back(children[i]);
            std::free(property);
        }
        std::free(tree);
        return windows;
    }

    // What a window manager's close key sends: WM_DELETE_WINDOW, confirmed by the server.
    bool requestClose(xcb_window_t window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        // The checked send waits for the server's answer, so an error such as an unknown window is
        // reported here, and the method returns true only when there was none.
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_send_event_checked(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                 reinterpret_cast<const char*>(&event)));
        std::free(error);
        return error == nullptr;
    }

    xcb_atom_t atom(const char* name) {
        // With only_if_exists 0, the server creates the atom when it does not exist yet.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }

private:
    // Members are destroyed after the destructor's body runs, so the connection is closed before
    // the server process is killed.
    std::unique_ptr<Process> m_server;
    std::string m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

}  // namespace shell_test

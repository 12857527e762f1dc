#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace platform::x11::detail {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The process's own connection, opened on first use and kept: polling a host window must not
// connect anew each time, and the connection must exist before Qt's does.
struct Connection {
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    std::string error;
};

Connection& connection();

xcb_atom_t atom(xcb_connection_t* conn, const char* name);

}  // namespace platform::x11::detail

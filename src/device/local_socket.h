#pragma once

#include <string>

namespace vantorel::emu {

// A non-blocking IPv4 socket bound to 127.0.0.1:port (0: a free port), and
// listening when it is a stream socket. Throws std::runtime_error naming what.
int Local_Socket(int type, int port, const std::string& what);

// The port a socket is bound to.
int Bound_Port(int fd);

} // namespace vantorel::emu

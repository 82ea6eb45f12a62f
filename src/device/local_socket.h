#pragma once

#include <netinet/in.h>
#include <string>

namespace vantorel::emu {

// A non-blocking IPv4 socket bound to address:port (0: a free port), and
// listening with a backlog fit for a burst of connects when it is a stream
// socket. A datagram socket has its port to itself unless shared: then other
// programs that share it too may bind it beside it. Throws std::runtime_error
// naming what.
int Bound_Socket(int type, in_addr address, int port, const std::string& what, bool shared = false);

// Whether datagrams to the address reach every listener: the any address
// (which takes broadcasts), the broadcast address of everyone or of one of
// this host's networks, or a multicast group.
bool Shared_Datagram_Address(in_addr address);

// The same on 127.0.0.1.
int Local_Socket(int type, int port, const std::string& what);

// The port a socket is bound to.
int Bound_Port(int fd);

// TCP keepalive with short timers: a peer whose host vanished is found in
// about 40 s (20 s idle, then 4 probes 5 s apart).
void Keep_Alive(int fd);

// The dotted text of an IPv4 address.
std::string Address_Text(in_addr address);

} // namespace vantorel::emu

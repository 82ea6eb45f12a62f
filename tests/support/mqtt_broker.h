#pragma once

#include "background_program.h"
#include "cli_run.h"
#include "find_program.h"
#include "temp_dir.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel::test {

// A port on 127.0.0.1 that nothing listens on just now.
inline int Free_Local_Port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

inline bool Port_Listens(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Debian's mosquitto on a free loopback port with a configuration of its own
// (the listener line comes first; `extra` adds to it), nothing persisted.
class Mqtt_Broker {
public:
    explicit Mqtt_Broker(std::string extra = "allow_anonymous true\n")
        : extra_(std::move(extra)), port_(Free_Local_Port()) {
        Start();
    }

    static bool Installed() {
        return !Find_Program("mosquitto").empty() && !Find_Program("mosquitto_sub").empty();
    }

    int Port() const { return port_; }
    const Temp_Dir& Dir() const { return dir_; }
    std::string Output() const { return process_ ? process_->Output() : std::string(); }

    void Stop() { process_.reset(); }
    void Start() {
        // Run as root, the broker would become another user, who could not
        // read the test's files.
        const passwd* me = ::getpwuid(::getuid());
        dir_.Write("mosquitto.conf", "listener " + std::to_string(port_) + " 127.0.0.1\n" +
                                         "persistence false\nuser " +
                                         std::string(me ? me->pw_name : "root") + "\n" + extra_);
        process_ = std::make_unique<Background_Program>(
            Find_Program("mosquitto"),
            std::vector<std::string>{"-c", (dir_ / "mosquitto.conf").string()});
        for (int i = 0; i < 250 && !Port_Listens(port_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

private:
    Temp_Dir dir_;
    std::string extra_;
    int port_;
    std::unique_ptr<Background_Program> process_;
};

// mosquitto_sub on every topic, one line per message: topic, QoS, retained
// flag and payload. Ready once it has seen a probe it sent itself.
class Mqtt_Subscriber {
public:
    explicit Mqtt_Subscriber(int port, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"-h", "127.0.0.1", "-p", std::to_string(port), "-q", "2",
                                      "-t", "#",         "-F", "%t %q %r %p"};
        args.insert(args.end(), more.begin(), more.end());
        sub_ = std::make_unique<Background_Program>(Find_Program("mosquitto_sub"), args);
        for (int i = 0; i < 50; ++i) {
            Run_Program(
                Find_Program("mosquitto_pub"),
                {"-h", "127.0.0.1", "-p", std::to_string(port), "-t", "probe", "-m", "ready"},
                std::chrono::seconds(5));
            if (!sub_->Wait_For("probe 0 0 ready", std::chrono::milliseconds(100)).empty())
                return;
        }
    }
    std::string Output() const { return sub_->Output(); }
    std::string Wait_For(const std::string& pattern,
                         std::chrono::milliseconds wait = std::chrono::seconds(10)) const {
        return sub_->Wait_For(pattern, wait);
    }

private:
    std::unique_ptr<Background_Program> sub_;
};

// A CA, a server certificate for 127.0.0.1 and a client certificate, made by
// openssl in the folder: ca.crt, server.crt/key, client.crt/key, and a second
// CA (other.crt) that signed neither.
inline bool Make_Certificates(const Temp_Dir& dir) {
    const std::string openssl = Find_Program("openssl");
    if (openssl.empty())
        return false;
    auto path = [&](const char* name) { return (dir / name).string(); };
    auto run = [&](std::vector<std::string> args) {
        return Run_Program(openssl, args, std::chrono::seconds(30)).status == 0;
    };
    auto ca = [&](const char* name, const char* cn) {
        return run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-days", "2", "-subj", std::string("/CN=") + cn, "-keyout",
                    path(name) + ".key", "-out", path(name) + ".crt"});
    };
    auto signed_cert = [&](const char* name, const char* cn, const char* ext) {
        dir.Write(std::string(name) + ".ext", ext);
        return run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-subj", std::string("/CN=") + cn, "-keyout", path(name) + ".key", "-out",
                    path(name) + ".csr"}) &&
               run({"x509", "-req", "-in", path(name) + ".csr", "-CA", path("ca.crt"), "-CAkey",
                    path("ca.key"), "-CAcreateserial", "-days", "2", "-extfile",
                    path(name) + ".ext", "-out", path(name) + ".crt"});
    };
    return ca("ca", "Test CA") && ca("other", "Other CA") &&
           signed_cert("server", "127.0.0.1", "subjectAltName=IP:127.0.0.1,DNS:localhost\n") &&
           signed_cert("client", "converter", "extendedKeyUsage=clientAuth\n");
}

} // namespace vantorel::test

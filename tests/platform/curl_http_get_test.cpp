/*
 * Checks Curl_Http_Get against a one-shot HTTP server on loopback. It covers the version check's
 * request line and headers, the body on success, and an empty string for a 404, a redirect,
 * silence past the timeout and a closed port. Http_Stub binds, listens and starts its serving
 * thread in the constructor. Tests read Request() only after the client call has returned. The
 * destructor signals the thread through the stop pipe before joining it.
 */
#include "app/version_check.h"
#include "platform/curl_http_get.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vantorel {
namespace {

using namespace std::chrono_literals;

// An HTTP server on 127.0.0.1 that takes one request, keeps it and answers
// with a scripted reply (or, when the reply is empty, never answers).
class Http_Stub {
public:
    explicit Http_Stub(std::string reply) : reply_(std::move(reply)) {
        if (pipe(stop_) != 0)
            throw std::runtime_error("no pipe");
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves port 0, so bind takes any free port; getsockname then reads
        // the chosen one back into addr for port_.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            listen(listener_, 1) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("no loopback listener");
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~Http_Stub() {
        // Closing the write end of the stop pipe wakes any poll in Wait with a hang-up on the read
        // end, so Serve returns at once instead of after its 5 s timeout; the listener is closed
        // only after the join, since Serve may still be polling it.
        close(stop_[1]);
        thread_.join();
        close(stop_[0]);
        close(listener_);
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The request as received; complete once the client has returned.
    const std::string& Request() const { return request_; }

private:
    // Waits for fd or for the stop pipe; false when stopped or after 5 s.
    bool Wait(int fd) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        return poll(fds, 2, 5000) > 0 && (fds[0].revents & POLLIN) != 0;
    }

    void Serve() {
        if (!Wait(listener_))
            return;
        const int conn = accept(listener_, nullptr, nullptr);
        char buf[1024];
        // Reads only until the blank line that ends the headers; a request body is not awaited.
        while (request_.find("\r\n\r\n") == std::string::npos && Wait(conn)) {
            const ssize_t n = read(conn, buf, sizeof buf);
            if (n <= 0)
                break;
            request_.append(buf, static_cast<std::size_t>(n));
        }
        // With no reply the connection is held open, draining reads, until the client closes it,
        // the stop pipe fires or 5 s pass, so the client must hit its own timeout.
        if (!reply_.empty())
            (void)!write(conn, reply_.data(), reply_.size());
        else
            while (Wait(conn) && read(conn, buf, sizeof buf) > 0) {
            }
        close(conn);
    }

    std::string reply_;
    std::string request_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
};

TEST(Curl_Http_Get, SendsTheVersionQueryAsHttp10) {
    Http_Stub stub("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nVER. 1.118\r\n");
    const char* old = std::getenv("VANTOREL_MAKER_URL");
    const std::string old_url = old != nullptr ? old : "";
    // Check_Version is pointed at the stub through VANTOREL_MAKER_URL, which is set back after the
    // call.
    setenv("VANTOREL_MAKER_URL", stub.Url().c_str(), 1);
    Curl_Http_Get http;
    EXPECT_TRUE(Check_Version(http));
    setenv("VANTOREL_MAKER_URL", old_url.c_str(), 1);

    const std::string& request = stub.Request();
    EXPECT_EQ(request.substr(0, request.find("\r\n")),
              "GET /home/download/GetversionSW.asp?nomesw=SW40352 HTTP/1.0");
    EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"),
              std::string::npos)
        << request;
    EXPECT_NE(request.find("\r\nAccept: "
                           "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"),
              std::string::npos)
        << request;
    EXPECT_EQ(request.find("Cookie"), std::string::npos);
}

TEST(Curl_Http_Get, ReturnsTheBody) {
    Http_Stub stub("HTTP/1.0 200 OK\r\n\r\nVER. 0.000");
    EXPECT_EQ(Curl_Http_Get().Get(stub.Url() + "/x"), "VER. 0.000");
}

TEST(Curl_Http_Get, FailuresGiveAnEmptyReply) {
    {
        Http_Stub not_found("HTTP/1.0 404 Not Found\r\n\r\nVER. 9.999");
        EXPECT_EQ(Curl_Http_Get().Get(not_found.Url() + "/x"), "");
    }
    {
        // A 302 gives an empty string even though the reply carries a body.
        Http_Stub redirect("HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:9/\r\n\r\nVER. 9.999");
        EXPECT_EQ(Curl_Http_Get().Get(redirect.Url() + "/x"), "");
    }
    {
        Http_Stub silent("");
        const auto start = std::chrono::steady_clock::now();
        // A 300 ms timeout against a stub that never answers must come back empty well within 3 s.
        EXPECT_EQ(Curl_Http_Get(300ms).Get(silent.Url() + "/x"), "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    }
    std::string closed_url;
    {
        Http_Stub gone("HTTP/1.0 200 OK\r\n\r\nVER. 9.999");
        closed_url = gone.Url();
        EXPECT_EQ(Curl_Http_Get().Get(closed_url + "/"), "VER. 9.999");
    }
    // The stub's destructor closed its listener, so the same URL now finds no server.
    EXPECT_EQ(Curl_Http_Get().Get(closed_url + "/"), ""); // nobody listens any more
}

} // namespace
} // namespace vantorel

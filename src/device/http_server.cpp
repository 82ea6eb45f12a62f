/*
 * Serves the status pages over HTTP with libmicrohttpd on the program's own reactor thread. The
 * reactor watches the daemon's epoll descriptor and calls Run, which also sets a timer for the
 * daemon's next deadline. Request filters methods and hands each finished request to Answer, which
 * serves a fixed set of paths from content_ and built-in text. /events opens a Stream whose Read
 * copies out the current event. Tick rebuilds that event every Event_Period, bumps generation_ and
 * resumes streams that had suspended once caught up; Free drops a stream from streams_ when the
 * library is done with it.
 */
#include "http_server.h"

#include "convert/mqtt_payload.h"
#include "status_render.h"
#include "util/sha256.h"

#include <arpa/inet.h>
#include <cstring>
#include <microhttpd.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>

namespace vantorel::emu {

struct Http_Server::Stream {
    Http_Server* server;
    MHD_Connection* connection;
    std::string pending; // the event being sent
    // The number of bytes of pending already handed to the library.
    std::size_t sent = 0;
    std::uint64_t generation = 0; // of the last event taken
    // True while the connection is suspended in Read; Tick and the destructor resume only these.
    bool suspended = false;
};

namespace {

// Every answer says what it is and that it may not be framed, sniffed,
// cached or followed by a referrer.
void Add_Safety_Headers(MHD_Response* r, const char* type, const std::string& policy) {
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, type);
    MHD_add_response_header(r, "Content-Security-Policy", policy.c_str());
    MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(r, "Referrer-Policy", "no-referrer");
    MHD_add_response_header(r, "X-Frame-Options", "DENY");
    MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
}

// Scripts, styles, fetches and images may come only from this server, as /status.js, /status.css,
// /events and /icon.svg do. Everything else, forms and framing included, is refused.
const std::string Self_Only = "default-src 'none'; script-src 'self'; style-src 'self'; "
                              "connect-src 'self'; img-src 'self'; base-uri 'none'; "
                              "form-action 'none'; frame-ancestors 'none'";

// The register map carries its own print style: that one style, by its digest.
std::string Map_Policy(const std::string& html) {
    // Only the first <style> and the first </style> count; without either, the page gets style-src
    // 'none'.
    const auto open = html.find("<style>");
    const auto close = html.find("</style>");
    std::string style_hash;
    if (open != std::string::npos && close != std::string::npos) {
        // 7 is the length of <style>, so the hash covers exactly the style text between the tags.
        const std::string hex = Sha256_Hex(html.substr(open + 7, close - open - 7));
        std::vector<std::uint8_t> digest;
        // The 64 hex digits become the 32 raw digest bytes, because a CSP hash source is the
        // base64 of the raw digest, not of its hex text.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            digest.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        style_hash = " 'sha256-" + Base64_Text(digest) + "'";
    }
    return "default-src 'none'; style-src" + (style_hash.empty() ? " 'none'" : style_hash) +
           "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

MHD_Result Queue(MHD_Connection* c, unsigned status, std::string_view body, const char* type,
                 const std::string& policy = Self_Only) {
    // MUST_COPY lets the body be a temporary that dies when Queue returns, such as the JSON with
    // its added newline.
    MHD_Response* r = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                      MHD_RESPMEM_MUST_COPY);
    Add_Safety_Headers(r, type, policy);
    // A 405 answer must name the methods that are allowed.
    if (status == MHD_HTTP_METHOD_NOT_ALLOWED)
        MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    const MHD_Result rc = MHD_queue_response(c, status, r);
    // The queued connection holds its own reference to the response, so this reference is released
    // at once.
    MHD_destroy_response(r);
    return rc;
}

constexpr const char* Text_Type = "text/plain; charset=utf-8";

// The paths are matched as they were sent: no escape can turn one into
// another, nor end one early with a %00.
std::size_t Keep_Escapes(void*, MHD_Connection*, char* url) {
    // Returning the length unchanged leaves the URL undecoded, so /%73tatus.css does not match
    // /status.css and gets a 404.
    return std::strlen(url);
}

} // namespace

struct Http_Callbacks {
    static MHD_Result Request(void* self, MHD_Connection* c, const char* url, const char* method,
                              const char*, const char*, std::size_t* upload_size, void** state) {
        // The first call has the headers. Anything but GET and HEAD is
        // refused at once, its body unread (the connection then closes); a
        // GET is answered once the request is whole, so that the connection
        // may serve the next one.
        const std::string_view m = method;
        const bool read_only = m == MHD_HTTP_METHOD_GET || m == MHD_HTTP_METHOD_HEAD;
        if (*state == nullptr && read_only) {
            // Only the address matters: a non-null state marks that the headers were seen, so a
            // later call with no body left gets answered.
            static int seen;
            *state = &seen;
            return MHD_YES;
        }
        // Later calls bring pieces of a body, dropped by marking them consumed. The last call has
        // none and falls through to Answer.
        if (*upload_size != 0) {
            *upload_size = 0; // a body with a GET: not ours to read
            return MHD_YES;
        }
        static_cast<Http_Server*>(self)->Answer(c, url, method);
        return MHD_YES;
    }

    static ssize_t Read(void* cls, std::uint64_t, char* buf, std::size_t max) {
        auto* s = static_cast<Http_Server::Stream*>(cls);
        Http_Server& server = *s->server;
        // A stream sends one event whole before it takes another. A stream that fell behind
        // several Ticks skips straight to the latest event_, since only that one is kept.
        if (s->sent == s->pending.size()) {
            if (s->generation == server.generation_) {
                // Nothing new: rest until the next event rather than spin.
                s->suspended = true;
                MHD_suspend_connection(s->connection);
                return 0;
            }
            s->pending = server.event_;
            s->sent = 0;
            s->generation = server.generation_;
        }
        // With the 4096-byte blocks that Open_Stream asks for, a 10000-byte event goes out as
        // 4096, 4096 and 1808 bytes.
        const std::size_t n = std::min(max, s->pending.size() - s->sent);
        std::memcpy(buf, s->pending.data() + s->sent, n);
        s->sent += n;
        return static_cast<ssize_t>(n);
    }

    static void Free(void* cls) {
        auto* s = static_cast<Http_Server::Stream*>(cls);
        // The stream is erased before the delete, so Tick and the destructor never walk a freed
        // stream.
        s->server->streams_.erase(s);
        delete s;
    }
};

Http_Server::Http_Server(const Http_Endpoint& endpoint, Http_Content content, Reactor& reactor)
    : content_(std::move(content)), reactor_(reactor), run_key_(reactor.New_Key()),
      tick_key_(reactor.New_Key()) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = endpoint.address;
    address.sin_port = htons(static_cast<std::uint16_t>(endpoint.port));
    // No thread of its own: the loop runs it when its epoll set says so.
    daemon_ = MHD_start_daemon(
        MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &Http_Callbacks::Request,
        this, MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_CONNECTION_LIMIT, Max_Connections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, Max_Per_Address, MHD_OPTION_CONNECTION_TIMEOUT,
        Idle_Timeout_S, MHD_OPTION_CONNECTION_MEMORY_LIMIT, Memory_Limit,
        MHD_OPTION_UNESCAPE_CALLBACK, &Keep_Escapes, nullptr, MHD_OPTION_END);
    if (!daemon_) {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &endpoint.address, text, sizeof text);
        throw std::runtime_error("--http: cannot serve on " + std::string(text) + ":" +
                                 std::to_string(endpoint.port) + ": " + std::strerror(errno));
    }
    // The library's epoll descriptor becomes readable when any of its sockets is, so one reactor
    // watch covers the listener and every connection.
    epoll_fd_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_EPOLL_FD)->epoll_fd;
    // The port actually bound, which differs from endpoint.port when that is 0.
    port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
    reactor_.Watch(epoll_fd_, [this] { Run(); });
    // Starts the Tick chain and a first Run.
    Tick();
}

Http_Server::~Http_Server() {
    // Timers and the watch go first, so no reactor callback reaches the daemon while or after it
    // stops.
    reactor_.Cancel(run_key_);
    reactor_.Cancel(tick_key_);
    reactor_.Unwatch(epoll_fd_);
    // Streams still suspended are freed by the library as it stops.
    for (Stream* s : streams_)
        if (s->suspended)
            MHD_resume_connection(s->connection);
    MHD_stop_daemon(daemon_);
}

void Http_Server::Run() {
    // MHD_run does the work that is ready. MHD_get_timeout then gives the time until the daemon
    // next needs a call, such as for its idle timeout, and the timer on run_key_ makes that call.
    MHD_run(daemon_);
    MHD_UNSIGNED_LONG_LONG ms = 0;
    if (MHD_get_timeout(daemon_, &ms) == MHD_YES)
        reactor_.At(run_key_, Clock::now() + std::chrono::milliseconds(ms), [this] { Run(); });
    else
        reactor_.Cancel(run_key_);
}

void Http_Server::Tick() {
    // The JSON is built only while someone streams, but Tick keeps rescheduling itself every
    // Event_Period regardless.
    if (!streams_.empty()) {
        event_ = "data: " + content_.json() + "\n\n";
        ++generation_;
        for (Stream* s : streams_)
            if (s->suspended) {
                s->suspended = false;
                MHD_resume_connection(s->connection);
            }
    }
    // Running now gives the connections just resumed a chance to send the new event in this pass,
    // rather than at the next wake-up.
    Run();
    reactor_.At(tick_key_, Clock::now() + Event_Period, [this] { Tick(); });
}

void Http_Server::Open_Stream(MHD_Connection* c) {
    // Beyond Max_Streams the request gets a 503, and no stream is made.
    if (streams_.size() >= Max_Streams) {
        Queue(c, MHD_HTTP_SERVICE_UNAVAILABLE, "Too many event streams; try again later.\n",
              Text_Type);
        return;
    }
    if (const MHD_ConnectionInfo* info =
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD)) {
        // Caps how much the kernel queues on each stream's socket.
        const int size = Stream_Send_Buffer;
        ::setsockopt(info->connect_fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
    auto* s = new Stream{this, c, {}, 0, 0, false};
    streams_.insert(s);
    // A new stream starts at generation 0 with nothing pending, so its first Read takes event_ at
    // once. If no Tick has built an event yet, it is built here.
    if (event_.empty() || generation_ == 0) {
        event_ = "data: " + content_.json() + "\n\n";
        ++generation_;
    }
    MHD_Response* r = MHD_create_response_from_callback(
        MHD_SIZE_UNKNOWN, 4096, &Http_Callbacks::Read, s, &Http_Callbacks::Free);
    Add_Safety_Headers(r, "text/event-stream", Self_Only);
    MHD_queue_response(c, MHD_HTTP_OK, r);
    MHD_destroy_response(r);
}

void Http_Server::Answer(MHD_Connection* c, const std::string& url, const std::string& method) {
    if (method != MHD_HTTP_METHOD_GET && method != MHD_HTTP_METHOD_HEAD) {
        Queue(c, MHD_HTTP_METHOD_NOT_ALLOWED, "Only GET and HEAD are served here.\n", Text_Type);
        return;
    }
    // Only these paths exist; nothing is ever read from the file system.
    if (url == "/") {
        // content_ supplies the page, the JSON, the metrics and the register map; the CSS, the
        // script and the icon are built-in strings.
        Queue(c, MHD_HTTP_OK, content_.page(), "text/html; charset=utf-8");
    } else if (url == "/status.css") {
        Queue(c, MHD_HTTP_OK, Status_Css, "text/css; charset=utf-8");
    } else if (url == "/status.js") {
        Queue(c, MHD_HTTP_OK, Status_Script, "text/javascript; charset=utf-8");
    } else if (url == "/icon.svg") {
        Queue(c, MHD_HTTP_OK, Status_Icon, "image/svg+xml");
    } else if (url == "/api/status") {
        Queue(c, MHD_HTTP_OK, content_.json() + "\n", "application/json");
    } else if (url == "/metrics") {
        Queue(c, MHD_HTTP_OK, content_.metrics(), "text/plain; version=0.0.4; charset=utf-8");
    } else if (url == "/events") {
        Open_Stream(c);
    } else if (url == "/registers" || url == "/registers.csv") {
        const bool csv = url == "/registers.csv";
        // An empty result means no register map is held, and it is answered with a 404.
        const auto map = content_.registers(csv);
        if (!map)
            Queue(c, MHD_HTTP_NOT_FOUND,
                  "No register map: it is made from a configuration folder (--config), and "
                  "the program runs an image, or one came over the boot protocol since.\n",
                  Text_Type);
        else if (csv)
            Queue(c, MHD_HTTP_OK, *map, "text/csv; charset=utf-8");
        else
            Queue(c, MHD_HTTP_OK, *map, "text/html; charset=utf-8", Map_Policy(*map));
    } else {
        // Any other path gets a 404, including an escaped spelling of a known one.
        Queue(c, MHD_HTTP_NOT_FOUND, "Not found.\n", Text_Type);
    }
}

} // namespace vantorel::emu

/*
 * Keeps an MQTT client connection to a broker from the reactor's thread and publishes queued
 * messages over it. Each attempt runs the library's connect call on a worker thread, which signals
 * an eventfd when done. Connect_Done then watches the socket, starts the CONNACK timer and starts
 * the once-a-second Misc loop. On_Event drives the library's reads and writes, On_Connect marks
 * the link active, and Pump hands queued messages over only while the library has nothing left to
 * write. Any failure goes through Lost, which tears the socket down, reports the outage once and
 * schedules the next Connect after a doubling delay.
 */
#include "mqtt_link.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mosquitto.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel::emu {

namespace {

// How often mosquitto_loop_misc runs; that call keeps the session's keep-alive going.
constexpr auto Misc_Period = std::chrono::seconds(1);
constexpr const char* System_Ca_Path = "/etc/ssl/certs";

// Initialises the library on the first link made in the process and cleans it up at exit.
struct Library {
    Library() { mosquitto_lib_init(); }
    ~Library() { mosquitto_lib_cleanup(); }
};

std::string Why(int rc, int error) {
    // MOSQ_ERR_ERRNO means the reason is in errno, so the system's text is used.
    if (rc == MOSQ_ERR_ERRNO)
        return std::strerror(error);
    return mosquitto_strerror(rc);
}

void Check(int rc, const char* what) {
    if (rc != MOSQ_ERR_SUCCESS)
        throw std::runtime_error(std::string("MQTT: ") + what + ": " + Why(rc, errno));
}

} // namespace

Mqtt_Link::Mqtt_Link(const Mqtt_Settings& settings, Reactor& reactor, std::FILE* info)
    : settings_(settings), reactor_(reactor), info_(info), retry_key_(reactor.New_Key()),
      misc_key_(reactor.New_Key()), connack_key_(reactor.New_Key()) {
    static Library library;
    // this is the client's user data, which the static callbacks below cast back to the link.
    mosq_ = mosquitto_new(settings_.client_id.c_str(), settings_.clean, this);
    if (!mosq_)
        throw std::runtime_error(std::string("MQTT: no client: ") + std::strerror(errno));
    Check(mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311),
          "protocol version");
    // The library's in-flight limit matches the one Pump keeps for QoS 1 and 2 messages.
    Check(mosquitto_max_inflight_messages_set(mosq_, In_Flight), "messages in flight");
    if (const auto& w = settings_.will)
        Check(mosquitto_will_set(mosq_, w->topic.c_str(), static_cast<int>(w->message.size()),
                                 w->message.data(), w->qos, w->retained),
              "will");
    // A user name may go without a password, which is then passed as null.
    if (!settings_.user.empty())
        Check(mosquitto_username_pw_set(mosq_, settings_.user.c_str(),
                                        settings_.password.empty() ? nullptr
                                                                   : settings_.password.c_str()),
              "user name");
    if (const auto& t = settings_.tls) {
        // Without a CA file of its own, the client verifies the broker against the certificates
        // under System_Ca_Path. Key_Password is installed only when the private key has a
        // password.
        const bool own_ca = !t->ca_file.empty();
        Check(mosquitto_tls_set(mosq_, own_ca ? t->ca_file.c_str() : nullptr,
                                own_ca ? nullptr : System_Ca_Path,
                                t->cert_file.empty() ? nullptr : t->cert_file.c_str(),
                                t->key_file.empty() ? nullptr : t->key_file.c_str(),
                                t->key_password.empty() ? nullptr : Key_Password),
              "TLS certificates");
    }
    mosquitto_connect_callback_set(mosq_, On_Connect);
    mosquitto_publish_callback_set(mosq_, On_Publish);
    mosquitto_log_callback_set(mosq_, On_Log);
    // The worker thread writes to this eventfd when a connect attempt ends, which wakes the
    // reactor to run Connect_Done on its own thread.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0)
        throw std::runtime_error(std::string("MQTT: ") + std::strerror(errno));
    reactor_.Watch(wake_, [this] { Connect_Done(); });
    Connect();
}

Mqtt_Link::~Mqtt_Link() {
    reactor_.Cancel(retry_key_);
    reactor_.Cancel(misc_key_);
    reactor_.Cancel(connack_key_);
    reactor_.Unwatch(wake_);
    if (fd_ >= 0)
        reactor_.Unwatch(fd_);
    if (worker_.joinable()) {
        // A name lookup may hang for long: the client stays to the thread,
        // and the process ends without it.
        worker_.detach();
        return;
    }
    // A DISCONNECT is sent only on a live session; a broker that receives one does not publish the
    // will.
    if (state_ == State::Active)
        mosquitto_disconnect(mosq_);
    mosquitto_destroy(mosq_);
    ::close(wake_);
}

std::string Mqtt_Link::Describe() const {
    std::string text = (settings_.tls ? "mqtts://" : "mqtt://") + settings_.host + ":" +
                       std::to_string(settings_.port) + ", client ID " + settings_.client_id +
                       ", keep alive " + std::to_string(settings_.keep_alive) + " s" +
                       (settings_.clean ? ", clean session" : "");
    if (!settings_.user.empty())
        text += ", user " + settings_.user +
                (settings_.password.empty() ? ", no password" : ", password set");
    if (settings_.will)
        text += ", will on " + settings_.will->topic;
    if (const auto& t = settings_.tls) {
        text += t->ca_file.empty() ? ", TLS verified against the system's CAs"
                                   : ", TLS verified against the configuration's CA";
        if (!t->cert_file.empty())
            text += ", client certificate";
    }
    return text;
}

std::string Mqtt_Link::Failure(int rc, int error) const {
    // OpenSSL's own words say more than the library's code.
    return last_tls_error_.empty() ? Why(rc, error) : "TLS: " + last_tls_error_;
}

void Mqtt_Link::Report(const std::string& text) {
    std::fprintf(info_, "MQTT: %s\n", text.c_str());
    std::fflush(info_);
}

void Mqtt_Link::Connect() {
    state_ = State::Connecting;
    last_tls_error_.clear();
    // The first attempt passes host, port and keep-alive to mosquitto_connect_async, and later
    // ones use mosquitto_reconnect_async. first holds only while the link was never connected and
    // connect_rc_ shows no failed call.
    const bool first = !ever_connected_ && counts_.reconnections == 0 && connect_rc_ == 0;
    worker_ = std::thread([this, first] {
        // The loop does not touch mosq_ until the wake-up below.
        connect_rc_ = first ? mosquitto_connect_async(mosq_, settings_.host.c_str(), settings_.port,
                                                      settings_.keep_alive)
                            : mosquitto_reconnect_async(mosq_);
        // errno is taken at once on the worker thread, so that Failure can explain a
        // MOSQ_ERR_ERRNO result.
        connect_errno_ = errno;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
    });
}

void Mqtt_Link::Connect_Done() {
    std::uint64_t count = 0;
    // Reading the eventfd resets its count; a wake-up with no worker to join is ignored.
    if (::read(wake_, &count, sizeof count) != sizeof count || !worker_.joinable())
        return;
    worker_.join();
    if (connect_rc_ != MOSQ_ERR_SUCCESS)
        return Lost(Failure(connect_rc_, connect_errno_));
    // The socket is open but the broker has not answered CONNECT yet: On_Connect moves the state
    // on, or else the connack timer calls Lost.
    state_ = State::Waiting_Connack;
    Watch_Socket();
    if (fd_ < 0)
        return Lost("no socket");
    reactor_.At(connack_key_, Clock::now() + Connack_Wait,
                [this] { Lost("no answer to CONNECT within 10 s"); });
    // Misc schedules itself again each Misc_Period for as long as the socket exists.
    Misc();
}

void Mqtt_Link::Watch_Socket() {
    fd_ = mosquitto_socket(mosq_);
    // Writable first: the connect is under way, and a TLS handshake starts
    // once it is through.
    if (fd_ >= 0)
        reactor_.Watch_Events(fd_, POLLIN | POLLOUT, [this](short revents) { On_Event(revents); });
}

void Mqtt_Link::On_Event(short revents) {
    int rc = MOSQ_ERR_SUCCESS;
    // The library goes on with a TLS handshake when it is asked to read, so
    // before the broker's answer a writable socket is a reason to read too.
    const bool handshake = settings_.tls && state_ == State::Waiting_Connack;
    // Hang-up and error events also lead to a read, so that the library can find the closed
    // connection and report it.
    if (revents & (POLLIN | POLLHUP | POLLERR) || (handshake && (revents & POLLOUT)))
        rc = mosquitto_loop_read(mosq_, 1);
    if (rc == MOSQ_ERR_SUCCESS && (revents & POLLOUT))
        rc = mosquitto_loop_write(mosq_, 1);
    if (rc == MOSQ_ERR_SUCCESS && (revents & (POLLHUP | POLLERR)))
        rc = MOSQ_ERR_CONN_LOST; // a handshake in progress reads nothing of it
    if (rc != MOSQ_ERR_SUCCESS)
        return Lost(Failure(rc, errno));
    Pump();
}

void Mqtt_Link::Misc() {
    // After Lost, fd_ is -1 and this loop stops until the next connection starts it again.
    if (fd_ < 0)
        return;
    const int rc = mosquitto_loop_misc(mosq_);
    if (rc != MOSQ_ERR_SUCCESS)
        return Lost(Failure(rc, errno));
    reactor_.At(misc_key_, Clock::now() + Misc_Period, [this] { Misc(); });
    Pump();
}

void Mqtt_Link::Lost(const std::string& why) {
    // Both timers belong to the socket being given up, so neither may fire on the next attempt.
    reactor_.Cancel(misc_key_);
    reactor_.Cancel(connack_key_);
    if (fd_ >= 0) {
        reactor_.Unwatch(fd_);
        // A loss is no goodbye: the DISCONNECT the library would send would
        // keep the broker from publishing the will.
        ::shutdown(fd_, SHUT_RDWR);
        fd_ = -1;
        mosquitto_disconnect(mosq_); // closes what the library left open
    }
    const bool was_active = state_ == State::Active;
    counts_.connected = false;
    const std::string where = settings_.host + ":" + std::to_string(settings_.port);
    // loss_reported_ is cleared only by a successful CONNACK, so a broker that stays away is
    // reported once, not on every retry.
    if (!loss_reported_) {
        loss_reported_ = true;
        Report(was_active || ever_connected_
                   ? "connection to " + where + " lost (" + why + "), reconnecting"
                   : "cannot connect to " + where + " (" + why + "), retrying");
    }
    state_ = State::Idle;
    // The delay doubles after each loss up to Last_Retry, and On_Connect puts it back to
    // First_Retry: starting at 1 s, the waits would be 1, 2, 4 and 8 s and so on.
    reactor_.At(retry_key_, Clock::now() + retry_, [this] { Connect(); });
    retry_ = std::min<std::chrono::seconds>(2 * retry_, Last_Retry);
}

void Mqtt_Link::Publish(std::string topic, std::string payload, int qos, bool retained) {
    // When the queue is full, one message goes and dropped counts it. The oldest QoS 0 message
    // goes if there is one; otherwise a new QoS 0 message is itself discarded, and otherwise the
    // oldest message of any QoS makes room.
    if (queue_.size() >= Queue_Limit) {
        ++counts_.dropped;
        const auto qos0 =
            std::find_if(queue_.begin(), queue_.end(), [](const Message& m) { return m.qos == 0; });
        if (qos0 != queue_.end())
            queue_.erase(qos0);
        else if (qos == 0)
            return;
        else
            queue_.pop_front();
    }
    queue_.push_back({std::move(topic), std::move(payload), qos, retained});
    // Pump hands the message straight on when the link is active and the library has nothing
    // waiting to be written.
    Pump();
}

void Mqtt_Link::Pump() {
    if (fd_ < 0)
        return;
    // Before CONNACK nothing is handed over, but the library may still need POLLOUT to send its
    // CONNECT.
    if (state_ != State::Active)
        return Want_Write();
    // Hand a message over only when the library has written the ones before
    // it: what waits, waits in our bounded queue.
    while (!queue_.empty() && !mosquitto_want_write(mosq_)) {
        const Message& m = queue_.front();
        // A QoS 1 or 2 message at the front waits, with everything behind it, while In_Flight
        // messages still lack the broker's acknowledgement.
        if (m.qos > 0 && in_flight_.size() >= static_cast<std::size_t>(In_Flight))
            break;
        int mid = 0;
        const int rc =
            mosquitto_publish(mosq_, &mid, m.topic.c_str(), static_cast<int>(m.payload.size()),
                              m.payload.data(), m.qos, m.retained);
        // A lost connection leaves the message at the front, to be handed over once the link is
        // active again.
        if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_ERRNO)
            break;
        // A message the library refuses for any other reason is dropped and counted, and an
        // accepted QoS 1 or 2 message is held in in_flight_ by its mid until On_Publish removes
        // it.
        if (rc != MOSQ_ERR_SUCCESS)
            ++counts_.dropped; // a message the broker could never take
        else if (m.qos > 0)
            in_flight_.insert(mid);
        queue_.pop_front();
    }
    Want_Write();
}

void Mqtt_Link::Want_Write() {
    // Writability only while the library has bytes to write: a socket that
    // can always be written would wake the loop for nothing.
    if (fd_ >= 0)
        reactor_.Set_Events(fd_, POLLIN | (mosquitto_want_write(mosq_) ? POLLOUT : 0));
}

void Mqtt_Link::On_Connect(mosquitto*, void* self, int rc) {
    auto* link = static_cast<Mqtt_Link*>(self);
    const std::string where = link->settings_.host + ":" + std::to_string(link->settings_.port);
    // A non-zero code is the broker's refusal, given in its CONNACK.
    if (rc != 0) {
        // The library closes the connection after this; the loss is reported
        // with the broker's reason, once.
        link->last_tls_error_.clear();
        if (!link->loss_reported_) {
            link->loss_reported_ = true;
            link->Report("the broker at " + where + " refused the connection (" +
                         mosquitto_connack_string(rc) + "), retrying");
        }
        return;
    }
    // Cancelling the connack timer keeps it from calling Lost on a session that is up.
    link->reactor_.Cancel(link->connack_key_);
    link->state_ = State::Active;
    link->counts_.connected = true;
    link->retry_ = First_Retry;
    // Reconnections count only the connections after the first, and a later connection is reported
    // only when a loss was reported before it.
    if (link->ever_connected_) {
        ++link->counts_.reconnections;
        if (link->loss_reported_)
            link->Report("connected again to " + where);
    } else {
        link->Report("connected to " + where);
    }
    link->ever_connected_ = true;
    link->loss_reported_ = false;
}

void Mqtt_Link::On_Publish(mosquitto*, void* self, int mid) {
    auto* link = static_cast<Mqtt_Link*>(self);
    ++link->counts_.published;
    // Erasing a mid that is not in the set changes nothing.
    link->in_flight_.erase(mid);
}

void Mqtt_Link::On_Log(mosquitto*, void* self, int, const char* text) {
    const std::string_view t = text;
    // Only OpenSSL errors are kept; every other log line is ignored.
    if (!t.starts_with("OpenSSL Error"))
        return;
    // The text after the last colon is kept as the reason that Failure reports.
    const auto colon = t.rfind(':');
    static_cast<Mqtt_Link*>(self)->last_tls_error_ =
        std::string(colon == std::string_view::npos ? t : t.substr(colon + 1));
}

int Mqtt_Link::Key_Password(char* buf, int size, int, void* mosq) {
    // The library passes the client; ours is its user data.
    const auto* link = static_cast<Mqtt_Link*>(mosquitto_userdata(static_cast<mosquitto*>(mosq)));
    const std::string& p = link->settings_.tls->key_password;
    // At most size - 1 bytes are copied, so the terminator fits: a 6-byte password with a 5-byte
    // buffer copies 4 bytes and puts the terminator at buf[4].
    const int n = std::min(size - 1, static_cast<int>(p.size()));
    std::memcpy(buf, p.data(), static_cast<std::size_t>(n));
    buf[n] = '\0';
    return n;
}

} // namespace vantorel::emu

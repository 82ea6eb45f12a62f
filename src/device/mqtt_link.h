#pragma once

#include "reactor.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>

struct mosquitto;

// The connection to an MQTT broker, driven from the converter's loop: the
// library's socket is watched by the reactor, and only the connect (which
// looks the name up) runs on a thread of its own, while the loop keeps its
// hands off the client. Messages wait in a bounded queue while the broker is
// away or slow; QoS 0 messages are dropped first, and counted.
namespace vantorel::emu {

struct Mqtt_Will {
    std::string topic;
    std::string message;
    int qos = 0;
    bool retained = false;
};

struct Mqtt_Tls {
    std::string ca_file;   // empty: the broker is verified against the system's CAs
    std::string cert_file; // client authentication, with key_file
    std::string key_file;
    std::string key_password;
};

struct Mqtt_Settings {
    std::string host;
    int port = 1883;
    std::string client_id;
    int keep_alive = 60; // seconds, 0: none
    bool clean = true;
    std::optional<Mqtt_Will> will;
    std::string user;
    std::string password;
    std::optional<Mqtt_Tls> tls;
};

struct Mqtt_Counts {
    bool connected = false;
    std::uint64_t published = 0; // written (QoS 0) or acknowledged (QoS 1, 2)
    std::uint64_t dropped = 0;   // the queue was full
    std::uint64_t reconnections = 0;
};

class Mqtt_Link {
public:
    // How many messages may wait; the library holds at most In_Flight more.
    static constexpr std::size_t Queue_Limit = 10000;
    static constexpr int In_Flight = 20;
    static constexpr auto First_Retry = std::chrono::seconds(1);
    static constexpr auto Last_Retry = std::chrono::seconds(30);
    static constexpr auto Connack_Wait = std::chrono::seconds(10);

    // Starts connecting. Throws std::runtime_error for settings the library
    // refuses (a certificate file it cannot read, for example).
    Mqtt_Link(const Mqtt_Settings& settings, Reactor& reactor, std::FILE* info);
    ~Mqtt_Link();
    Mqtt_Link(const Mqtt_Link&) = delete;
    Mqtt_Link& operator=(const Mqtt_Link&) = delete;

    void Publish(std::string topic, std::string payload, int qos, bool retained);
    const Mqtt_Counts& Counts() const { return counts_; }
    std::size_t Waiting() const { return queue_.size(); }
    std::string Describe() const;

private:
    struct Message {
        std::string topic;
        std::string payload;
        int qos;
        bool retained;
    };
    enum class State { Idle, Connecting, Waiting_Connack, Active };

    void Connect();
    void Connect_Done();
    void On_Event(short revents);
    void Misc();
    void Watch_Socket();
    void Lost(const std::string& why);
    void Retry_Later();
    void Pump();
    void Want_Write();
    void Report(const std::string& text);
    std::string Failure(int rc, int error) const;

    static void On_Connect(mosquitto*, void* self, int rc);
    static void On_Publish(mosquitto*, void* self, int mid);
    static void On_Log(mosquitto*, void* self, int level, const char* text);
    static int Key_Password(char* buf, int size, int rwflag, void* mosq);

    Mqtt_Settings settings_;
    Reactor& reactor_;
    std::FILE* info_;
    mosquitto* mosq_ = nullptr;
    State state_ = State::Idle;
    int fd_ = -1;        // the library's socket while watched
    int wake_ = -1;      // eventfd: the connect thread is done
    std::thread worker_; // runs the connect while the loop keeps off mosq_
    int connect_rc_ = 0;
    int connect_errno_ = 0;
    std::deque<Message> queue_;
    std::unordered_set<int> in_flight_; // QoS 1 and 2 message IDs not yet acknowledged
    Mqtt_Counts counts_;
    std::chrono::seconds retry_ = First_Retry;
    bool ever_connected_ = false;
    bool loss_reported_ = false;
    std::string last_tls_error_;
    int retry_key_, misc_key_, connack_key_;
};

} // namespace vantorel::emu

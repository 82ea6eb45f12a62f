#pragma once

// A device on a UDP port of a loopback address, built on the boot protocol's
// receiver and memory device, answering on a thread of its own. It can lose
// datagrams at random (seeded), keep files with a byte changed, never answer,
// or leave for its application after Run with that reply lost.

#include "boot/receiver.h"
#include "platform/udp_socket.h"

#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace vantorel::test {

class Loopback_Device {
public:
    struct Options {
        std::string address = "127.0.0.1";
        std::uint16_t port = 0; // 0: one the system picks
        double loss = 0;        // of each datagram, either way
        std::uint32_t seed = 1;
        bool silent = false;  // receives, never answers
        bool corrupt = false; // keeps every file with its byte 100 changed
        std::uint32_t protection = 0x5A3;
        bool leave_after_run = false; // and the one reply to Run is lost
    };

    explicit Loopback_Device(Options options)
        : options_(std::move(options)), store_(options_.corrupt, options_.protection),
          receiver_(store_, {.leave_after_run = options_.leave_after_run}), rng_(options_.seed) {
        bound_ = socket_.Bind(options_.address, options_.port);
        if (bound_)
            thread_ = std::thread([this] { Serve(); });
    }
    ~Loopback_Device() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    Loopback_Device(const Loopback_Device&) = delete;
    Loopback_Device& operator=(const Loopback_Device&) = delete;

    bool Bound() const { return bound_; }
    const std::string& Error() const { return socket_.Error(); }
    const std::string& Address() const { return options_.address; }
    std::uint16_t Port() const { return socket_.Local_Port(); }
    int Datagrams() const { return datagrams_; }

    std::vector<std::uint8_t> Bank(std::uint8_t bank_type) const {
        std::lock_guard lock(mutex_);
        const auto bank = store_.Bank(bank_type);
        return {bank.begin(), bank.end()};
    }
    int Applied() const {
        std::lock_guard lock(mutex_);
        return store_.Applied();
    }
    int Runs() const {
        std::lock_guard lock(mutex_);
        return store_.Runs();
    }
    std::size_t Css_Writes() const {
        std::lock_guard lock(mutex_);
        return store_.Css_Writes().size();
    }

    // A free address of 127.0.0.0/8 for a device that must listen on a fixed port.
    static std::string Random_Loopback_Address() {
        std::random_device rd;
        return "127." + std::to_string(rd() % 254 + 1) + "." + std::to_string(rd() % 256) + "." +
               std::to_string(rd() % 254 + 1);
    }

private:
    class Store : public boot::Memory_Store {
    public:
        Store(bool corrupt, std::uint32_t protection)
            : Memory_Store(protection), corrupt_(corrupt) {}
        boot::Verdict Apply(const boot::Session_Info& info, std::span<const std::uint8_t> file,
                            const boot::Css_Write& css) override {
            const boot::Verdict v = Memory_Store::Apply(info, file, css);
            if (corrupt_ && v.status == boot::Status::Ok && file.size() > 100)
                Target(info)[100] ^= 0x01;
            return v;
        }

    private:
        bool corrupt_;
    };

    bool Lost() {
        return options_.loss > 0 && std::uniform_real_distribution<>(0, 1)(rng_) < options_.loss;
    }

    void Serve() {
        std::vector<std::uint8_t> buffer(boot::Max_Datagram + 64);
        while (!stop_) {
            sockaddr_in from{};
            const std::size_t got = socket_.Receive(buffer, std::chrono::milliseconds(20), &from);
            if (got == 0)
                continue;
            ++datagrams_;
            if (options_.silent || Lost())
                continue;
            std::vector<boot::Datagram> replies;
            {
                std::lock_guard lock(mutex_);
                replies = receiver_.Handle(std::span(buffer).first(got));
            }
            const bool run = got > 3 && buffer[3] == static_cast<std::uint8_t>(boot::Type::Run);
            for (const auto& reply : replies)
                if (!Lost() && !(run && options_.leave_after_run))
                    socket_.Send_To(reply, from);
        }
    }

    Options options_;
    mutable std::mutex mutex_;
    Store store_;
    boot::Receiver receiver_;
    Udp_Socket socket_;
    bool bound_ = false;
    std::mt19937 rng_;
    std::atomic<bool> stop_{false};
    std::atomic<int> datagrams_{0};
    std::thread thread_;
};

} // namespace vantorel::test

#pragma once

// The path between the sender and a receiver in one process, on a clock of its
// own: each datagram arrives after a delay, or is lost, duplicated, held back
// behind later ones, or damaged, by a seeded generator. Waiting costs no real
// time, so a run with many time-outs takes milliseconds and always goes the
// same way for the same seed.

#include "boot/message.h"
#include "boot/receiver.h"
#include "boot/sender.h"

#include <functional>
#include <queue>
#include <random>

namespace vantorel::test {

class Simulated_Link : public boot::Datagram_Link {
public:
    struct Options {
        double loss_to_device = 0; // of each datagram, by direction
        double loss_to_sender = 0;
        double duplicate = 0; // each datagram arrives twice
        double hold_back = 0; // each datagram arrives up to 4 delays late, behind later ones
        std::chrono::microseconds delay{100}; // one way
        int damage_data = 0;                  // Data requests to damage on the way
        bool silent = false;                  // the device never answers
        int cut_after = -1; // the path is cut after this many datagrams from the sender
        // Replies that never arrive, whatever the loss.
        std::function<bool(const boot::Message& reply)> drop_reply = {};
        // A chatty device: every chatter period it also sends a stale reply (one
        // it sent before) or a foreign datagram (another session's, or not the
        // protocol at all), and the sender takes as long to handle each
        // datagram, so that one is always waiting. 0: none.
        std::chrono::microseconds chatter{0};
        std::uint32_t seed = 1;
    };

    Simulated_Link(boot::Receiver& receiver, Options options)
        : receiver_(receiver), options_(std::move(options)), rng_(options_.seed) {
        if (options_.chatter.count() > 0)
            Chat(now_ + options_.chatter);
    }

    int sent = 0;          // datagrams the sender sent
    int max_in_flight = 0; // Data and Read requests sent and not yet answered, at most

    Clock::time_point Cut_At() const { return cut_at_; }

    bool Send(std::span<const std::uint8_t> datagram) override {
        if (++sent == options_.cut_after + 1)
            cut_at_ = now_;
        if (Chunk_Message(datagram))
            max_in_flight = std::max(max_in_flight, ++in_flight_);
        std::vector<std::uint8_t> bytes(datagram.begin(), datagram.end());
        if (options_.damage_data > 0 && bytes.size() > 20 &&
            bytes[3] == static_cast<std::uint8_t>(boot::Type::Data)) {
            --options_.damage_data;
            bytes.back() ^= 0x55;
        }
        if (!options_.silent && !Cut())
            Travel(std::move(bytes), true, options_.loss_to_device);
        return true;
    }

    std::size_t Receive(std::span<std::uint8_t> buffer,
                        std::chrono::milliseconds timeout) override {
        const Clock::time_point deadline = now_ + timeout;
        while (!on_way_.empty() && on_way_.top().at <= deadline) {
            Event e = on_way_.top();
            on_way_.pop();
            now_ = std::max(now_, e.at);
            if (e.chat) {
                Chat(std::max(now_, e.at + options_.chatter));
                now_ += options_.chatter; // handling it
                if (e.bytes.empty())
                    continue; // nothing sent yet to go stale
                std::copy(e.bytes.begin(), e.bytes.end(), buffer.begin());
                return e.bytes.size();
            }
            if (!e.to_device) {
                if (Cut())
                    continue;
                if (Chunk_Message(e.bytes))
                    --in_flight_;
                now_ += options_.chatter; // handling it
                std::copy(e.bytes.begin(), e.bytes.end(), buffer.begin());
                return e.bytes.size();
            }
            for (auto& reply : receiver_.Handle(e.bytes)) {
                boot::Message m;
                if (options_.drop_reply && boot::Decode(reply, m) == boot::Decode_Result::Ok &&
                    options_.drop_reply(m))
                    continue;
                last_reply_ = reply;
                Travel(std::move(reply), false, options_.loss_to_sender);
            }
        }
        now_ = std::max(now_, deadline);
        return 0;
    }

    Clock::time_point Now() override { return now_; }

private:
    struct Event {
        Clock::time_point at;
        std::uint64_t order;
        bool to_device;
        std::vector<std::uint8_t> bytes;
        bool chat = false; // bytes made when it arrives
        bool operator>(const Event& o) const { return at != o.at ? at > o.at : order > o.order; }
    };

    bool Cut() const { return options_.cut_after >= 0 && sent > options_.cut_after; }

    static bool Chunk_Message(std::span<const std::uint8_t> d) {
        const auto type = d.size() > 3 ? d[3] & ~boot::Reply_Flag : 0;
        return type == static_cast<int>(boot::Type::Data) ||
               type == static_cast<int>(boot::Type::Read);
    }

    // The next chatter, at the time given: the device's last reply so far,
    // another session's copy of it, or random bytes.
    void Chat(Clock::time_point at) {
        std::vector<std::uint8_t> bytes = last_reply_;
        boot::Message m;
        switch (rng_() % 3) {
        case 0: // stale: the device's last reply again
            break;
        case 1: // another session's
            if (boot::Decode(bytes, m) == boot::Decode_Result::Ok) {
                m.session ^= 0x5A5A;
                std::vector<std::uint8_t> other;
                boot::Encode(m, other);
                bytes = std::move(other);
            }
            break;
        default: // not the protocol
            bytes.assign(1 + rng_() % 64, 0);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(rng_());
        }
        on_way_.push({at, ++order_, false, std::move(bytes), true});
    }

    bool Chance(double p) { return p > 0 && std::uniform_real_distribution<>(0, 1)(rng_) < p; }

    void Travel(std::vector<std::uint8_t> bytes, bool to_device, double loss) {
        const int copies = Chance(options_.duplicate) ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            if (Chance(loss))
                continue;
            auto delay = options_.delay;
            if (Chance(options_.hold_back))
                delay += std::chrono::microseconds(
                    std::uniform_int_distribution<std::int64_t>(1, 4 * delay.count() + 1)(rng_));
            on_way_.push({now_ + delay, ++order_, to_device, bytes});
        }
    }

    boot::Receiver& receiver_;
    Options options_;
    std::mt19937 rng_;
    Clock::time_point now_{std::chrono::hours(1)};
    Clock::time_point cut_at_{};
    std::uint64_t order_ = 0;
    int in_flight_ = 0;
    std::vector<std::uint8_t> last_reply_; // the device's, for a chatty device to repeat
    std::priority_queue<Event, std::vector<Event>, std::greater<>> on_way_;
};

} // namespace vantorel::test

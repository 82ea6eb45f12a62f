#include "boot/sender.h"

#include "boot/crc32.h"
#include "boot/message.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <random>

namespace vantorel::boot {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A chunk is sent again at once when this many chunks sent after it have
// been answered: it or its answer was lost, no need to wait for the time-out.
constexpr int Fast_Retry_Acks = 3;

// A chunk waits for its answer as long as answers take on this path (the
// smoothed round trip and four times its variation, as TCP does), at least
// this long and at most the request time-out; each time-out doubles the wait.
constexpr std::chrono::microseconds Min_Chunk_Wait{20000};

class Session {
public:
    Session(Datagram_Link& link, const File_Job& job, const Transfer_Options& options,
            const Progress_Callback& progress)
        : link_(link), job_(job), options_(options), progress_(progress) {
        std::random_device rd;
        session_ = static_cast<std::uint16_t>(rd() % 0xFFFF + 1);
        chunk_ = std::clamp<std::size_t>(options.chunk, 1, Max_Chunk);
        chunk_wait_ = options.timeout;
    }

    Transfer_Result Run() {
        Message start = Request(Type::Start);
        start.bank_type = job_.bank_type;
        start.memory_type = job_.memory_type;
        start.address = job_.start_address;
        start.size = static_cast<std::uint32_t>(job_.data.size());
        start.crc = Crc32(job_.data);
        start.protection = job_.protection;
        Message reply;
        if (!Exchange(Phase::Start, start, reply))
            return result_;
        if (reply.length > 0)
            chunk_ = std::min<std::size_t>(chunk_, reply.length);

        if (!Pipeline(Phase::Write))
            return result_;

        Message end = Request(Type::End);
        end.flags = job_.css.enabled ? End_Flag_Write_CSS : 0;
        end.address = job_.css.address;
        end.command = job_.css.command;
        if (!Exchange(Phase::Check, end, reply))
            return result_;
        if (job_.read_back && !Pipeline(Phase::Read_Back))
            return result_;
        if (job_.run_after && !Exchange(Phase::Run, Request(Type::Run), reply))
            return result_;
        result_.outcome = Transfer_Result::Outcome::Confirmed;
        return result_;
    }

private:
    struct Chunk {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        int tries = 0;
        Clock::time_point sent;
        std::uint64_t serial = 0; // order of the last send
        int later_acks = 0;
        bool done = false;
    };

    Message Request(Type type) const {
        Message m;
        m.type = type;
        m.session = session_;
        return m;
    }

    bool Fail(Transfer_Result::Outcome outcome, Phase phase, Status status = Status::Ok) {
        result_.outcome = outcome;
        result_.phase = phase;
        result_.status = status;
        return false;
    }

    bool Send(const Message& m) {
        Encode(m, out_);
        return link_.Send(out_);
    }

    // The next reply of this session to a request of the type, or false when
    // the time is up first.
    bool Wait_Reply(Type type, Clock::time_point deadline, Message& reply) {
        for (;;) {
            // Past the deadline, replies already waiting are still taken: a
            // sender that was kept off the processor has not been answered late.
            const auto left =
                std::max(std::chrono::ceil<milliseconds>(deadline - Clock::now()), milliseconds(0));
            const std::size_t got = link_.Receive(in_, left);
            if (got == 0) {
                if (Clock::now() >= deadline)
                    return false;
                continue;
            }
            if (Decode(std::span(in_).first(got), reply) == Decode_Result::Foreign ||
                !reply.reply || reply.session != session_)
                continue;
            result_.answered = true;
            if (reply.version != Protocol_Version) {
                reply.status = Status::Unsupported_Version;
                return true;
            }
            if (reply.type == type)
                return true;
        }
    }

    // One request and its reply, sent again after each time-out.
    bool Exchange(Phase phase, const Message& request, Message& reply) {
        Report(phase, 0, 1);
        for (int t = 0; t < options_.tries; ++t) {
            if (!Send(request))
                return Fail(Transfer_Result::Outcome::Link_Error, phase);
            if (Wait_Reply(request.type, Clock::now() + options_.timeout, reply)) {
                if (reply.status != Status::Ok)
                    return Fail(Transfer_Result::Outcome::Refused, phase, reply.status);
                Report(phase, 1, 1);
                return true;
            }
        }
        return Fail(Transfer_Result::Outcome::No_Answer, phase);
    }

    bool Send_Chunk(Phase phase, Chunk& c) {
        Message m = Request(phase == Phase::Write ? Type::Data : Type::Read);
        m.offset = c.offset;
        if (phase == Phase::Write) {
            m.data = job_.data.subspan(c.offset, c.length);
            m.crc = Crc32(m.data);
        } else {
            m.length = static_cast<std::uint16_t>(c.length);
        }
        if (++c.tries > options_.tries)
            return Fail(Transfer_Result::Outcome::No_Answer, phase);
        c.sent = Clock::now();
        c.serial = ++serial_;
        c.later_acks = 0;
        return Send(m) || Fail(Transfer_Result::Outcome::Link_Error, phase);
    }

    // Writes (Data) or reads back (Read) every chunk, several on their way at once.
    bool Pipeline(Phase phase) {
        const Type type = phase == Phase::Write ? Type::Data : Type::Read;
        const auto size = static_cast<std::uint32_t>(job_.data.size());
        std::vector<Chunk> chunks;
        for (std::uint32_t offset = 0; offset < size;
             offset += static_cast<std::uint32_t>(chunk_)) {
            Chunk c;
            c.offset = offset;
            c.length = std::min<std::uint32_t>(static_cast<std::uint32_t>(chunk_), size - offset);
            chunks.push_back(c);
        }
        std::deque<std::size_t> flying; // by time of the last send
        std::size_t next = 0;
        std::uint64_t done_bytes = 0;
        std::size_t done = 0;
        Report(phase, 0, size);
        while (done < chunks.size()) {
            while (flying.size() < std::max<std::size_t>(options_.window, 1) &&
                   next < chunks.size()) {
                if (!Send_Chunk(phase, chunks[next]))
                    return false;
                flying.push_back(next++);
            }
            Message reply;
            if (!Wait_Reply(type, chunks[flying.front()].sent + chunk_wait_, reply)) {
                // The oldest chunk timed out: send it again, at the back.
                chunk_wait_ = std::min<Clock::duration>(chunk_wait_ * 2, options_.timeout);
                const std::size_t i = flying.front();
                flying.pop_front();
                if (!Send_Chunk(phase, chunks[i]))
                    return false;
                flying.push_back(i);
                continue;
            }
            if (reply.offset % chunk_ != 0 || reply.offset / chunk_ >= chunks.size())
                continue;
            const std::size_t i = reply.offset / chunk_;
            Chunk& c = chunks[i];
            if (c.done)
                continue;
            if (reply.status == Status::Bad_Chunk_Crc) {
                std::erase(flying, i); // damaged on the way: send it again
                if (!Send_Chunk(phase, c))
                    return false;
                flying.push_back(i);
                continue;
            }
            if (reply.status != Status::Ok)
                return Fail(Transfer_Result::Outcome::Refused, phase, reply.status);
            if (phase == Phase::Read_Back) {
                if (reply.data.size() != c.length || Crc32(reply.data) != reply.crc)
                    continue; // damaged on the way; the time-out sends it again
                const auto expected = job_.data.subspan(c.offset, c.length);
                const auto diff =
                    std::mismatch(expected.begin(), expected.end(), reply.data.begin());
                if (diff.first != expected.end()) {
                    result_.mismatch_offset =
                        c.offset + static_cast<std::uint32_t>(diff.first - expected.begin());
                    return Fail(Transfer_Result::Outcome::Read_Back_Mismatch, phase);
                }
            }
            if (c.tries == 1) // a round trip only counts when it is unambiguous
                Measured(Clock::now() - c.sent);
            c.done = true;
            ++done;
            done_bytes += c.length;
            std::erase(flying, i);
            Report(phase, done_bytes, size);
            if (!Fast_Retry(phase, chunks, flying, c.serial))
                return false;
        }
        return true;
    }

    bool Fast_Retry(Phase phase, std::vector<Chunk>& chunks, std::deque<std::size_t>& flying,
                    std::uint64_t acked_serial) {
        for (auto it = flying.begin(); it != flying.end();) {
            Chunk& c = chunks[*it];
            if (c.serial < acked_serial && ++c.later_acks >= Fast_Retry_Acks) {
                const std::size_t i = *it;
                it = flying.erase(it);
                if (!Send_Chunk(phase, c))
                    return false;
                flying.push_back(i);
                continue;
            }
            ++it;
        }
        return true;
    }

    void Measured(Clock::duration round_trip) {
        const double rtt = std::chrono::duration<double, std::micro>(round_trip).count();
        if (srtt_us_ < 0) {
            srtt_us_ = rtt;
            rttvar_us_ = rtt / 2;
        } else {
            rttvar_us_ = 0.75 * rttvar_us_ + 0.25 * std::abs(srtt_us_ - rtt);
            srtt_us_ = 0.875 * srtt_us_ + 0.125 * rtt;
        }
        const std::chrono::microseconds wait(static_cast<std::int64_t>(srtt_us_ + 4 * rttvar_us_));
        chunk_wait_ = std::clamp<Clock::duration>(wait, Min_Chunk_Wait, options_.timeout);
    }

    void Report(Phase phase, std::uint64_t done, std::uint64_t total) {
        result_.phase = phase;
        if (progress_)
            progress_({phase, done, total});
    }

    Datagram_Link& link_;
    const File_Job& job_;
    const Transfer_Options& options_;
    const Progress_Callback& progress_;
    std::uint16_t session_ = 0;
    std::size_t chunk_ = Max_Chunk;
    std::uint64_t serial_ = 0;
    Clock::duration chunk_wait_{};
    double srtt_us_ = -1; // none measured yet
    double rttvar_us_ = 0;
    std::vector<std::uint8_t> out_;
    std::vector<std::uint8_t> in_ = std::vector<std::uint8_t>(Max_Datagram + 64);
    Transfer_Result result_;
};

} // namespace

const char* Phase_Text(Phase phase) {
    switch (phase) {
    case Phase::Start:
        return "starting the session";
    case Phase::Write:
        return "writing";
    case Phase::Check:
        return "checking the file";
    case Phase::Read_Back:
        return "reading back";
    case Phase::Run:
        return "starting the application";
    }
    return "";
}

Transfer_Result Send_File(Datagram_Link& link, const File_Job& job, const Transfer_Options& options,
                          const Progress_Callback& progress) {
    return Session(link, job, options, progress).Run();
}

std::string Transfer_Result::Text() const {
    switch (outcome) {
    case Outcome::Confirmed:
        return "written and confirmed";
    case Outcome::No_Answer:
        if (!answered)
            return "the device does not answer";
        return std::string("the device stopped answering while ") + Phase_Text(phase);
    case Outcome::Refused:
        return std::string("the device refused while ") + Phase_Text(phase) + ": " +
               Status_Text(status);
    case Outcome::Read_Back_Mismatch: {
        char offset[16];
        std::snprintf(offset, sizeof offset, "0x%X", mismatch_offset);
        return std::string("the data read back differs from the file at offset ") + offset;
    }
    case Outcome::Link_Error:
        return std::string("the network refused to send while ") + Phase_Text(phase);
    }
    return {};
}

} // namespace vantorel::boot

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

using Clock = Datagram_Link::Clock;
using std::chrono::milliseconds;

// A chunk is sent again at once when this many chunks sent after it have
// been answered: it or its answer was lost, no need to wait for the time-out.
constexpr int Fast_Retry_Acks = 3;
// On a path whose waits outgrow the budget, a request or chunk may still time
// out this many times at its longest wait.
constexpr int Longest_Waits = 20;
// Past a deadline, the datagrams already waiting are still taken, but no more
// than the replies a full window may have on the way (each duplicated), so
// that a device that keeps sending cannot keep a time-out from coming.
constexpr std::size_t Late_Datagrams_Per_Chunk = 2;

// When a request or chunk was sent, how long it waits, and how much of its
// time budget its time-outs have used.
struct Timing {
    Clock::time_point first_sent;
    Clock::time_point deadline;
    Clock::duration wait{};
    Clock::duration spent{};
    Clock::duration budget{}; // fixed at the first sending
    int sends = 0;
};

class Session {
public:
    Session(Datagram_Link& link, const File_Job& job, const Transfer_Options& options,
            const Progress_Callback& progress)
        : link_(link), job_(job), options_(options), progress_(progress) {
        std::random_device rd;
        session_ = static_cast<std::uint16_t>(rd() % 0xFFFF + 1);
        chunk_ = std::clamp<std::size_t>(options.chunk, 1, Max_Chunk);
        max_window_ = std::max<std::size_t>(options.window, 1);
    }

    Transfer_Result Run() {
        // The protocol's sizes and offsets are 32 bits; a larger span would wrap.
        if (job_.data.size() > Max_File_Size) {
            Fail(Transfer_Result::Outcome::Too_Large, Phase::Start);
            return result_;
        }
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
        if (reply.window > 0)
            max_window_ = std::min<std::size_t>(max_window_, reply.window);
        window_ = max_window_;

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
        if (job_.run_after && !Exchange(Phase::Run, Request(Type::Run), reply)) {
            // Every byte is confirmed; only the device's word that it started is missing.
            if (result_.outcome == Transfer_Result::Outcome::No_Answer)
                result_.outcome = Transfer_Result::Outcome::Run_Unacknowledged;
            return result_;
        }
        result_.outcome = Transfer_Result::Outcome::Confirmed;
        return result_;
    }

private:
    struct Chunk {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        Timing timing;
        std::uint64_t serial = 0; // order of the last send
        int later_acks = 0;
        bool done = false;
    };

    Message Request(Type type) const {
        Message m;
        m.version = version_;
        m.type = type;
        m.session = session_;
        return m;
    }

    bool Fail(Transfer_Result::Outcome outcome, Phase phase, Status status = Status::Ok,
              Reason reason = Reason::None) {
        result_.outcome = outcome;
        result_.phase = phase;
        result_.status = status;
        result_.reason = reason;
        return false;
    }

    bool Send(const Message& m) {
        Encode(m, out_);
        return link_.Send(out_);
    }

    // The time-outs a request or chunk may add up to: short while the device
    // has never answered, so that a missing device is soon given up; on a slow
    // path, room for twenty of its longest waits.
    Clock::duration Budget() const {
        if (!result_.answered)
            return options_.no_answer;
        return std::max<Clock::duration>(options_.budget, Longest_Waits * Max_Wait());
    }

    // The first wait of a request or chunk: what the path's round trips ask
    // for (as TCP reckons it), or the shortest while none has been measured.
    Clock::duration First_Wait() const {
        if (srtt_us_ < 0)
            return options_.min_wait;
        const double granularity =
            std::chrono::duration<double, std::micro>(options_.min_wait).count();
        const std::chrono::microseconds wait(
            static_cast<std::int64_t>(srtt_us_ + std::max(4 * rttvar_us_, granularity)));
        return std::max<Clock::duration>(wait, options_.min_wait);
    }

    void Mark_Sent(Timing& t) {
        const auto now = link_.Now();
        if (t.sends++ == 0) {
            t.first_sent = now;
            t.wait = First_Wait();
            // The path's wait may shrink meanwhile; a chunk that has spent a
            // long wait keeps the budget it started with.
            t.budget = Budget();
        }
        t.deadline = now + t.wait;
    }

    // A time-out of a request or chunk: false when its budget is spent, else
    // its next wait is doubled.
    bool Timed_Out(Timing& t) {
        // The same progress again: a watcher sees that the sender is alive.
        if (progress_)
            progress_(last_);
        t.spent += t.wait;
        if (t.spent >= std::max(t.budget, Budget()))
            return false;
        t.wait =
            std::min<Clock::duration>(t.wait * 2, std::max<Clock::duration>(Max_Wait(), t.wait));
        return true;
    }

    // The longest a wait grows to. Until the device first answers, nothing is
    // known of the path and each sending is a fresh chance: a twentieth of the
    // no-answer time only, so that a lossy path gets some twenty tries. Then
    // max_wait, or twice the path's own wait on a path slower than that.
    Clock::duration Max_Wait() const {
        if (!result_.answered)
            return std::max<Clock::duration>(
                options_.min_wait,
                std::min<Clock::duration>(options_.max_wait, options_.no_answer / 20));
        return std::max<Clock::duration>(options_.max_wait, 2 * First_Wait());
    }

    // A reply to a request or chunk: its round trip is measured when it was
    // sent once (else the reply may answer any of its sendings); the first
    // one sets the path's wait in any case, as an upper bound.
    void Answered(const Timing& t) {
        if (t.sends == 1 || srtt_us_ < 0)
            Measured(link_.Now() - t.first_sent);
    }

    // The next reply of this session to a request of the type, or false when
    // the time is up first.
    bool Wait_Reply(Type type, Clock::time_point deadline, Message& reply) {
        for (;;) {
            // Past the deadline, replies already waiting are still taken: a
            // sender that was kept off the processor has not been answered late.
            // They are counted across the calls for one deadline.
            if (link_.Now() >= deadline) {
                if (deadline != late_deadline_) {
                    late_deadline_ = deadline;
                    late_taken_ = 0;
                }
                if (late_taken_++ >= Late_Datagrams_Per_Chunk * (max_window_ + 1))
                    return false;
            }
            const auto left =
                std::max(std::chrono::ceil<milliseconds>(deadline - link_.Now()), milliseconds(0));
            const std::size_t got = link_.Receive(in_, left);
            if (got == 0) {
                if (link_.Now() >= deadline)
                    return false;
                continue;
            }
            if (Decode(std::span(in_).first(got), reply) == Decode_Result::Foreign ||
                !reply.reply || reply.session != session_)
                continue;
            result_.answered = true;
            if (reply.version != version_) {
                reply.status = Status::Unsupported_Version;
                reply.reason = Reason::Version;
                return true;
            }
            if (reply.type == type)
                return true;
        }
    }

    // One request and its reply, sent again after each time-out.
    bool Exchange(Phase phase, Message request, Message& reply) {
        Report(phase, 0, 1);
        Timing t;
        for (;;) {
            if (!Send(request))
                return Fail(Transfer_Result::Outcome::Link_Error, phase);
            Mark_Sent(t);
            if (!Wait_Reply(request.type, t.deadline, reply)) {
                if (!Timed_Out(t))
                    return Fail(Transfer_Result::Outcome::No_Answer, phase);
                continue;
            }
            if (reply.status == Status::Unsupported_Version && request.type == Type::Start &&
                reply.version >= Oldest_Version && reply.version < version_) {
                // An older device: speak its version from here on.
                version_ = reply.version;
                request.version = version_;
                continue;
            }
            if (reply.status != Status::Ok)
                return Fail(Transfer_Result::Outcome::Refused, phase, reply.status, reply.reason);
            Answered(t);
            Report(phase, 1, 1);
            return true;
        }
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
        Mark_Sent(c.timing);
        c.serial = ++serial_;
        c.later_acks = 0;
        return Send(m) || Fail(Transfer_Result::Outcome::Link_Error, phase);
    }

    // Writes (Data) or reads back (Read) every chunk, several on their way at
    // once. Chunks are kept by index, never by iterator: sending again
    // reorders nothing.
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
        std::vector<std::size_t> flying;
        std::size_t next = 0;
        std::uint64_t done_bytes = 0;
        std::size_t done = 0;
        Report(phase, 0, size);
        while (done < chunks.size()) {
            while (flying.size() < window_ && next < chunks.size()) {
                if (!Send_Chunk(phase, chunks[next]))
                    return false;
                flying.push_back(next++);
            }
            Clock::time_point due = Clock::time_point::max();
            for (const std::size_t i : flying)
                due = std::min(due, chunks[i].timing.deadline);
            Message reply;
            if (!Wait_Reply(type, due, reply)) {
                if (!Time_Outs(phase, chunks, flying))
                    return false;
                continue;
            }
            if (reply.offset % chunk_ != 0 || reply.offset / chunk_ >= chunks.size())
                continue;
            const std::size_t i = reply.offset / chunk_;
            Chunk& c = chunks[i];
            if (c.done || c.timing.sends == 0)
                continue;
            if (reply.status == Status::Bad_Chunk_Crc) {
                // Damaged on the way: sent again at once, at the cost of a
                // time-out, so that a path that always damages it ends.
                if (!Timed_Out(c.timing))
                    return Fail(Transfer_Result::Outcome::Damaged, phase, reply.status,
                                reply.reason);
                if (!Send_Chunk(phase, c))
                    return false;
                continue;
            }
            if (reply.status != Status::Ok)
                return Fail(Transfer_Result::Outcome::Refused, phase, reply.status, reply.reason);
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
            Answered(c.timing);
            if (c.timing.sends == 1) // a clean answer: the window may grow again
                window_ = std::min(window_ + 1, max_window_);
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

    // Every chunk whose wait has run out is sent again with a doubled wait;
    // the window is halved, once for the chunks sent before the last halving.
    bool Time_Outs(Phase phase, std::vector<Chunk>& chunks,
                   const std::vector<std::size_t>& flying) {
        const auto now = link_.Now();
        for (const std::size_t i : flying) {
            Chunk& c = chunks[i];
            if (c.timing.deadline > now)
                continue;
            if (!Timed_Out(c.timing))
                return Fail(Transfer_Result::Outcome::No_Answer, phase);
            if (c.serial > halved_at_) {
                window_ = std::max<std::size_t>(window_ / 2, 1);
                halved_at_ = serial_;
            }
            if (!Send_Chunk(phase, c))
                return false;
        }
        return true;
    }

    bool Fast_Retry(Phase phase, std::vector<Chunk>& chunks, const std::vector<std::size_t>& flying,
                    std::uint64_t acked_serial) {
        for (const std::size_t i : flying) {
            Chunk& c = chunks[i];
            // Sent again on its present wait: no time-out, nothing spent.
            if (c.serial < acked_serial && ++c.later_acks >= Fast_Retry_Acks &&
                !Send_Chunk(phase, c))
                return false;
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
    }

    void Report(Phase phase, std::uint64_t done, std::uint64_t total) {
        result_.phase = phase;
        last_ = {phase, done, total};
        if (progress_)
            progress_(last_);
    }

    Datagram_Link& link_;
    const File_Job& job_;
    const Transfer_Options& options_;
    const Progress_Callback& progress_;
    std::uint8_t version_ = Protocol_Version;
    std::uint16_t session_ = 0;
    std::size_t chunk_ = Max_Chunk;
    std::size_t max_window_ = Default_Window; // agreed with the device
    std::size_t window_ = Default_Window;     // now
    std::uint64_t serial_ = 0;
    std::uint64_t halved_at_ = 0; // serial_ when the window was last halved
    double srtt_us_ = -1;         // none measured yet
    double rttvar_us_ = 0;
    Clock::time_point late_deadline_{}; // the deadline late_taken_ counts for
    std::size_t late_taken_ = 0;
    std::vector<std::uint8_t> out_;
    std::vector<std::uint8_t> in_ = std::vector<std::uint8_t>(Max_Datagram + 64);
    Transfer_Result result_;
    Progress last_;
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
    case Outcome::Run_Unacknowledged:
        return "written and confirmed; the device did not acknowledge the start";
    case Outcome::No_Answer:
        if (!answered)
            return "the device does not answer";
        return std::string("the device stopped answering while ") + Phase_Text(phase);
    case Outcome::Refused: {
        std::string text = std::string("the device refused while ") + Phase_Text(phase) + ": " +
                           Status_Text(status);
        // The reason, where the status does not say it by itself.
        if (reason != Reason::None && reason != Reason_Of(status))
            text += std::string(" (") + Reason_Text(reason) + ")";
        return text;
    }
    case Outcome::Read_Back_Mismatch: {
        char offset[16];
        std::snprintf(offset, sizeof offset, "0x%X", mismatch_offset);
        return std::string("the data read back differs from the file at offset ") + offset;
    }
    case Outcome::Link_Error:
        return std::string("the network refused to send while ") + Phase_Text(phase);
    case Outcome::Damaged:
        return std::string("the device received a chunk damaged every time while ") +
               Phase_Text(phase) + " (the path damages the data)";
    case Outcome::Too_Large:
        return "the file is larger than the boot protocol carries (" +
               std::to_string(Max_File_Size) + " bytes at most); nothing was sent";
    }
    return {};
}

} // namespace vantorel::boot

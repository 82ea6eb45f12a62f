/*
 * Decodes each incoming datagram, hands it to the handler for its type, and encodes exactly one
 * reply, or no reply for foreign datagrams, replies, or once the device has left for its
 * application. Start opens or replaces the single session and sizes a file buffer. Data copies
 * CRC-checked chunks into that buffer and merges their byte ranges. End needs one range covering
 * the whole file and a matching whole-file CRC before the file goes to the store, and it does so
 * only once. Read returns stored bytes. A repeated Start or End is answered without losing state,
 * so a sender whose reply was lost can send it again.
 */
#include "boot/receiver.h"

#include "boot/crc32.h"

#include <algorithm>
#include <iterator>

namespace vantorel::boot {

std::vector<Datagram> Receiver::Handle(std::span<const std::uint8_t> datagram) {
    Message m;
    const Decode_Result decoded = Decode(datagram, m);
    // Replies are dropped so that the device never answers an answer; two devices on one path
    // cannot echo each other forever.
    if (left_ || decoded == Decode_Result::Foreign || m.reply)
        return {};
    Message reply;
    reply.type = m.type;
    reply.reply = true;
    // The session is echoed because the sender discards replies whose session differs from its
    // own.
    reply.session = m.session;
    reply.version = m.version;
    // A version newer than the device speaks is refused, even when it decodes.
    if (decoded == Decode_Result::Bad_Version || m.version > options_.version) {
        // Told in the device's own version, so that the sender can change to it.
        reply.version = options_.version;
        reply.status = Status::Unsupported_Version;
    } else if (decoded == Decode_Result::Malformed) {
        reply.status = Status::Bad_Message;
    } else {
        switch (m.type) {
        case Type::Start:
            reply.status = On_Start(m);
            // The device's largest chunk; the sender uses the smaller of this and its own chunk
            // size.
            reply.length = static_cast<std::uint16_t>(Max_Chunk);
            reply.window = options_.window;
            break;
        case Type::Data:
            reply.status = On_Data(m);
            // The offset is echoed even on refusal, since the sender finds the chunk by offset
            // divided by chunk size.
            reply.offset = m.offset;
            break;
        case Type::End: {
            const Verdict v = On_End(m, reply);
            reply.status = v.status;
            reply.reason = v.reason;
            break;
        }
        case Type::Read:
            reply.status = On_Read(m, reply);
            break;
        case Type::Run:
            store_.Run();
            reply.status = Status::Ok;
            left_ = options_.leave_after_run;
            break;
        }
    }
    // A handler's own reason, such as the store's verdict on End, is kept; otherwise the status
    // implies one.
    if (reply.reason == Reason::None)
        reply.reason = Reason_Of(reply.status);
    if (on_refusal_ && reply.status != Status::Ok && (m.type == Type::Start || m.type == Type::End))
        on_refusal_(m, reply);
    std::vector<Datagram> out(1);
    Encode(reply, out.front());
    return out;
}

Status Receiver::On_Start(const Message& m) {
    const Session_Info info{m.session, m.bank_type, m.memory_type, m.address,
                            m.size,    m.crc,       m.protection};
    // A repeated Start (its reply was lost) keeps what has arrived.
    if (open_ && info.session == info_.session && info.bank_type == info_.bank_type &&
        info.memory_type == info_.memory_type && info.start_address == info_.start_address &&
        info.size == info_.size && info.file_crc == info_.file_crc &&
        info.protection == info_.protection)
        return Status::Ok;
    // Cleared before validation, so a refused Start leaves no session open and later Data, End and
    // Read get No_Session.
    open_ = false;
    file_.clear();
    received_.clear();
    if (info.size == 0)
        return Status::Bad_Range;
    if (info.size > Max_File_Size)
        return Status::Too_Big;
    if (const Status s = store_.Check(info); s != Status::Ok)
        return s;
    info_ = info;
    // Every byte is overwritten before End accepts, since End needs the whole range received.
    file_.assign(info.size, 0xFF);
    ended_ = false;
    open_ = true;
    return Status::Ok;
}

Status Receiver::On_Data(const Message& m) {
    if (!In_Session(m))
        return Status::No_Session;
    // Compares against size minus offset so the sum cannot wrap: with size 1000 and offset 900,
    // 200 bytes exceed the 100 left and give Bad_Range.
    if (m.offset > info_.size || m.data.size() > info_.size - m.offset)
        return Status::Bad_Range;
    if (Crc32(m.data) != m.crc)
        return Status::Bad_Chunk_Crc;
    std::copy(m.data.begin(), m.data.end(), file_.begin() + m.offset);

    // Merge [first, end) with the ranges it touches.
    std::uint32_t first = m.offset;
    std::uint32_t end = m.offset + static_cast<std::uint32_t>(m.data.size());
    // Example: received holds [0,100) and [200,300), and a chunk [100,200) arrives.
    // upper_bound(100) finds [200,300), and the previous range ends at 100, which is at least 100,
    // so the iterator steps back. The loop erases both ranges, and [0,300) is stored. Touching
    // ranges merge because the tests use >= and <=.
    auto it = received_.upper_bound(first);
    if (it != received_.begin() && std::prev(it)->second >= first)
        --it;
    while (it != received_.end() && it->first <= end) {
        first = std::min(first, it->first);
        end = std::max(end, it->second);
        it = received_.erase(it);
    }
    received_.emplace(first, end);
    return Status::Ok;
}

bool Receiver::Complete() const {
    // Merged ranges make completeness a single test: exactly one range, from 0 to size.
    return received_.size() == 1 && received_.begin()->first == 0 &&
           received_.begin()->second == info_.size;
}

std::uint32_t Receiver::Received() const {
    std::uint32_t total = 0;
    for (const auto& [first, end] : received_)
        total += end - first;
    return total;
}

Verdict Receiver::On_End(const Message& m, Message& reply) {
    if (!In_Session(m))
        return {Status::No_Session};
    if (!Complete())
        return {Status::Incomplete};
    // The computed CRC goes into the reply even when it does not match, so the sender can see what
    // the device holds.
    reply.crc = Crc32(file_);
    if (reply.crc != info_.file_crc)
        return {Status::Bad_File_Crc};
    // A repeated End (its reply was lost) gets the first answer again.
    if (!ended_) {
        const Css_Write css{(m.flags & End_Flag_Write_CSS) != 0, m.address, m.command};
        end_verdict_ = store_.Apply(info_, file_, css);
        ended_ = true;
    }
    return end_verdict_;
}

Status Receiver::On_Read(const Message& m, Message& reply) {
    // Set before the session check, so a refusal still names the chunk it answers.
    reply.offset = m.offset;
    if (!In_Session(m))
        return Status::No_Session;
    if (m.offset > info_.size || m.length > info_.size - m.offset)
        return Status::Bad_Range;
    read_buffer_.resize(m.length);
    const Status s = store_.Read(info_, m.offset, read_buffer_);
    if (s != Status::Ok)
        return s;
    reply.data = read_buffer_;
    reply.length = m.length;
    reply.crc = Crc32(read_buffer_);
    return Status::Ok;
}

} // namespace vantorel::boot

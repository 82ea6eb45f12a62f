/*
 * Converts boot protocol messages to and from datagrams. Decode checks the magic and reads the
 * header through a little-endian Reader, then rejects versions outside Oldest_Version to
 * Protocol_Version. It hands the body to Decode_Request or Decode_Reply according to the reply
 * flag, and each succeeds only when the datagram is used up exactly. Encode mirrors this through a
 * Writer and adds the reason and window fields only from version 2 on. The text functions turn
 * codes into words for the user.
 */
#include "boot/message.h"

namespace vantorel::boot {

namespace {

// Little-endian fields, read in order; a read past the end marks the reader bad.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Take(2)); }
    std::uint32_t U32() { return Take(4); }
    std::span<const std::uint8_t> Bytes(std::size_t n) {
        // pos_ never passes the size, so the subtraction cannot wrap. Once a read fails, every
        // later read fails too and returns nothing, so a caller can read a whole body and check
        // Done once at the end.
        if (!ok_ || bytes_.size() - pos_ < n) {
            ok_ = false;
            return {};
        }
        const auto out = bytes_.subspan(pos_, n);
        pos_ += n;
        return out;
    }
    std::size_t Left() const { return bytes_.size() - pos_; }
    // Every byte read, none missing, none left over.
    bool Done() const { return ok_ && pos_ == bytes_.size(); }

private:
    // Assembles the bytes least significant first: 0x34 0x12 read as U16 gives 0x1234. A failed
    // read leaves v at zero.
    std::uint32_t Take(std::size_t n) {
        std::uint32_t v = 0;
        const auto b = Bytes(n);
        for (std::size_t i = b.size(); i-- > 0;)
            v = v << 8 | b[i];
        return v;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

class Writer {
public:
    // Clearing the buffer makes each Encode replace what out held instead of appending to it.
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) { out_.clear(); }
    void U8(std::uint8_t v) { out_.push_back(v); }
    void U16(std::uint16_t v) { Put(v, 2); }
    void U32(std::uint32_t v) { Put(v, 4); }
    void Bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }

private:
    void Put(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i, v >>= 8)
            out_.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    std::vector<std::uint8_t>& out_;
};

// Relies on the type values running without gaps from Start to Run.
bool Known_Type(std::uint8_t t) {
    return t >= static_cast<std::uint8_t>(Type::Start) && t <= static_cast<std::uint8_t>(Type::Run);
}

bool Decode_Request(Reader& r, Message& m) {
    switch (m.type) {
    case Type::Start:
        m.bank_type = r.U8();
        m.memory_type = r.U8();
        m.address = r.U32();
        m.size = r.U32();
        m.crc = r.U32();
        m.protection = r.U32();
        break;
    case Type::Data:
        m.offset = r.U32();
        m.length = r.U16();
        m.crc = r.U32();
        // The length is checked before the bytes are taken, so zero or more than Max_Chunk is
        // Malformed even when the datagram holds that many bytes.
        if (m.length == 0 || m.length > Max_Chunk)
            return false;
        m.data = r.Bytes(m.length);
        break;
    case Type::End:
        m.flags = r.U8();
        m.address = r.U32();
        m.command = r.U8();
        break;
    case Type::Read:
        m.offset = r.U32();
        m.length = r.U16();
        // A read asks for 1 to Max_Chunk bytes, the same bounds as a Data chunk.
        if (m.length == 0 || m.length > Max_Chunk)
            return false;
        break;
    case Type::Run:
        break;
    }
    // Fails on a short body and on trailing bytes alike.
    return r.Done();
}

bool Decode_Reply(Reader& r, Message& m) {
    m.status = static_cast<Status>(r.U8());
    // Version 1 replies carry no reason byte and no window, so those fields keep the zero that
    // Decode reset them to.
    if (m.version >= 2)
        m.reason = static_cast<Reason>(r.U8());
    switch (m.type) {
    case Type::Start:
        m.length = r.U16();
        if (m.version >= 2)
            m.window = r.U16();
        break;
    case Type::Data:
        m.offset = r.U32();
        break;
    case Type::End:
        m.crc = r.U32();
        break;
    case Type::Read:
        m.offset = r.U32();
        m.length = r.U16();
        m.crc = r.U32();
        // Unlike a Read request, a Read reply may carry zero bytes.
        if (m.length > Max_Chunk)
            return false;
        m.data = r.Bytes(m.length);
        break;
    case Type::Run:
        break;
    }
    return r.Done();
}

} // namespace

Decode_Result Decode(std::span<const std::uint8_t> datagram, Message& message) {
    // Resetting first leaves unused fields at zero and gives a fresh message on every error
    // return.
    message = Message{};
    // This length check guarantees that the four header reads below find their bytes.
    if (datagram.size() < Header_Size || datagram[0] != Magic[0] || datagram[1] != Magic[1])
        return Decode_Result::Foreign;
    Reader r(datagram.subspan(2));
    message.version = r.U8();
    const std::uint8_t type = r.U8();
    message.session = r.U16();
    message.reply = (type & Reply_Flag) != 0;
    // The reply flag is stripped before the type is stored, so a type byte of 0x84 gives a Read
    // reply.
    const auto bare = static_cast<std::uint8_t>(type & ~Reply_Flag);
    message.type = static_cast<Type>(bare);
    // The version is checked only after the header is read, so a Bad_Version result still reports
    // the session, type and reply flag.
    if (message.version < Oldest_Version || message.version > Protocol_Version)
        return Decode_Result::Bad_Version;
    // For a reply of an unknown type, message.type holds a value outside the named types.
    if (!Known_Type(bare)) {
        // A device answers a type it does not know with the status alone.
        if (!message.reply)
            return Decode_Result::Malformed;
        message.status = static_cast<Status>(r.U8());
        if (message.version >= 2)
            message.reason = static_cast<Reason>(r.U8());
        return r.Done() ? Decode_Result::Ok : Decode_Result::Malformed;
    }
    const bool ok = message.reply ? Decode_Reply(r, message) : Decode_Request(r, message);
    return ok ? Decode_Result::Ok : Decode_Result::Malformed;
}

void Encode(const Message& m, std::vector<std::uint8_t>& out) {
    Writer w(out);
    w.U8(Magic[0]);
    w.U8(Magic[1]);
    w.U8(m.version);
    // The reply flag is ORed into the type byte, so a Data reply goes out as 0x82.
    w.U8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(m.type) | (m.reply ? Reply_Flag : 0)));
    w.U16(m.session);
    if (m.reply) {
        w.U8(static_cast<std::uint8_t>(m.status));
        if (m.version >= 2)
            w.U8(static_cast<std::uint8_t>(m.reason));
        switch (m.type) {
        case Type::Start:
            w.U16(m.length);
            if (m.version >= 2)
                w.U16(m.window);
            break;
        case Type::Data:
            w.U32(m.offset);
            break;
        case Type::End:
            w.U32(m.crc);
            break;
        case Type::Read:
            w.U32(m.offset);
            // The length on the wire comes from the data span, not from m.length.
            w.U16(static_cast<std::uint16_t>(m.data.size()));
            w.U32(m.crc);
            w.Bytes(m.data);
            break;
        case Type::Run:
            break;
        }
        return;
    }
    switch (m.type) {
    case Type::Start:
        w.U8(m.bank_type);
        w.U8(m.memory_type);
        w.U32(m.address);
        w.U32(m.size);
        w.U32(m.crc);
        w.U32(m.protection);
        break;
    case Type::Data:
        w.U32(m.offset);
        w.U16(static_cast<std::uint16_t>(m.data.size()));
        w.U32(m.crc);
        w.Bytes(m.data);
        break;
    case Type::End:
        w.U8(m.flags);
        w.U32(m.address);
        w.U8(m.command);
        break;
    case Type::Read:
        w.U32(m.offset);
        // A Read request carries no data, so the length written here is m.length.
        w.U16(m.length);
        break;
    case Type::Run:
        break;
    }
}

const char* Status_Text(Status status) {
    switch (status) {
    case Status::Ok:
        return "accepted";
    case Status::Bad_Chunk_Crc:
        return "a chunk arrived damaged (CRC-32 mismatch)";
    case Status::Too_Big:
        return "the file is too big for the device's memory";
    case Status::Wrong_Protection:
        return "wrong protection value";
    case Status::No_Session:
        return "no update session is open on the device";
    case Status::Bad_Range:
        return "offset or length outside the file";
    case Status::Bad_File_Crc:
        return "the file arrived damaged (CRC-32 mismatch over the whole file)";
    case Status::Incomplete:
        return "the file arrived incomplete";
    case Status::Bad_Message:
        return "malformed message";
    case Status::Unsupported_Version:
        return "the device speaks another boot protocol version";
    case Status::Store_Failed:
        return "the device could not store the file";
    case Status::Bad_Address:
        return "no memory bank of that type at that address";
    }
    // Reached for a status byte outside the enum, which Decode casts from the datagram without a
    // check.
    return "unknown refusal";
}

// Bad_Message, Bad_Range and No_Session also reach the default and give None.
Reason Reason_Of(Status status) {
    switch (status) {
    case Status::Wrong_Protection:
        return Reason::Protection;
    case Status::Too_Big:
        return Reason::Too_Big;
    case Status::Bad_Address:
        return Reason::Bad_Address;
    case Status::Bad_Chunk_Crc:
    case Status::Bad_File_Crc:
        return Reason::Bad_Checksum;
    case Status::Incomplete:
        return Reason::Incomplete;
    case Status::Unsupported_Version:
        return Reason::Version;
    default:
        return Reason::None;
    }
}

const char* Reason_Text(Reason reason) {
    switch (reason) {
    case Reason::None:
        return "no reason given";
    case Reason::Protection:
        return "wrong protection value";
    case Reason::Too_Big:
        return "too big";
    case Reason::Bad_Address:
        return "bad address";
    case Reason::Bad_Checksum:
        return "bad checksum";
    case Reason::Incomplete:
        return "incomplete";
    case Reason::Version:
        return "another protocol version";
    case Reason::Bad_Content:
        return "content the device does not accept";
    }
    // Reached for a reason byte outside the enum, since Decode casts it without a check.
    return "unknown reason";
}

} // namespace vantorel::boot

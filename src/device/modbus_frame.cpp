#include "modbus_frame.h"

namespace vantorel::emu {
namespace {

enum Function : std::uint8_t {
    Read_Coils = 1,
    Read_Discrete_Inputs = 2,
    Read_Holding = 3,
    Read_Input = 4,
};

enum Exception : std::uint8_t {
    Illegal_Function = 1,
    Illegal_Data_Address = 2,
    Illegal_Data_Value = 3,
};

unsigned Be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<unsigned>(b[at] << 8 | b[at + 1]);
}

void Put16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v >> 8 & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}

// The MBAP header of a reply whose PDU has pdu_size bytes.
void Header(std::span<const std::uint8_t> request, std::size_t pdu_size, std::string& out) {
    out.push_back(static_cast<char>(request[0]));
    out.push_back(static_cast<char>(request[1]));
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(pdu_size + 1));
    out.push_back(static_cast<char>(request[6]));
}

void Exception_Reply(std::span<const std::uint8_t> request, std::uint8_t code, std::string& out) {
    Header(request, 2, out);
    out.push_back(static_cast<char>(request[7] | 0x80));
    out.push_back(static_cast<char>(code));
}

} // namespace

Frame Next_Frame(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 4 && Be16(bytes, 2) != 0)
        return {Frame_State::Bad};
    if (bytes.size() < 6)
        return {Frame_State::Incomplete};
    const unsigned length = Be16(bytes, 4);
    if (length < 2 || length > 254)
        return {Frame_State::Bad};
    if (bytes.size() < 6 + length)
        return {Frame_State::Incomplete};
    return {Frame_State::Whole, 6 + length};
}

bool Reads_Input_From(std::span<const std::uint8_t> request, int first) {
    if (request.size() != Mbap_Size + 5 || request[7] != Read_Input)
        return false;
    return static_cast<int>(Be16(request, 8) + Be16(request, 10)) > first;
}

void Append_Reply(std::span<const std::uint8_t> request, const Register_Space& space,
                  std::string& out) {
    const std::uint8_t function = request[7];
    switch (function) {
    case Read_Holding:
    case Read_Input: {
        if (request.size() != Mbap_Size + 5)
            return Exception_Reply(request, Illegal_Data_Value, out);
        const unsigned address = Be16(request, 8);
        const unsigned count = Be16(request, 10);
        const auto regs = function == Read_Holding ? space.holding : space.input;
        if (count < 1 || count > Max_Read_Registers)
            return Exception_Reply(request, Illegal_Data_Value, out);
        if (address + count > regs.size())
            return Exception_Reply(request, Illegal_Data_Address, out);
        Header(request, 2 + 2 * count, out);
        out.push_back(static_cast<char>(function));
        out.push_back(static_cast<char>(2 * count));
        for (unsigned r = address; r < address + count; ++r)
            Put16(out, regs[r]);
        return;
    }
    case Read_Coils:
    case Read_Discrete_Inputs:
        return Exception_Reply(request, Illegal_Data_Address, out);
    default:
        return Exception_Reply(request, Illegal_Function, out);
    }
}

} // namespace vantorel::emu

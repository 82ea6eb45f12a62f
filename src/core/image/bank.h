#pragma once

#include "app/workspace.h"
#include "image/memory_map.h"
#include "image/rule_meaning.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The binary image bank.bin that the device firmware reads: the general record
// (communication settings) followed by the table of conversion rules. The
// offsets are the device's; fields of 2 and 4 bytes are little-endian.
namespace vantorel::bank {

inline constexpr std::size_t General_Size = 2048;
inline constexpr std::size_t Item_Size = 12;
inline constexpr std::size_t Item_Slots = 128;
inline constexpr std::size_t Image_Size = General_Size + Item_Size * Item_Slots; // 3584

// General record (TBankGeneral)
inline constexpr std::size_t RS485_1_Baud = 0x000C;       // 4 bytes
inline constexpr std::size_t RS485_1_Parity = 0x0012;     // 2
inline constexpr std::size_t RS485_1_Stop_Bits = 0x0014;  // 4
inline constexpr std::size_t IP_Address = 0x0028;         // 4 x 1, first octet first
inline constexpr std::size_t Subnet_Mask = 0x002C;        // 4 x 1
inline constexpr std::size_t Gateway = 0x0030;            // 4 x 1
inline constexpr std::size_t Update_Port = 0x0034;        // 2, constant
inline constexpr std::size_t Modbus_Port = 0x0036;        // 2
inline constexpr std::size_t Modbus_Port_Copy = 0x0038;   // 2
inline constexpr std::size_t RS232_Baud = 0x003C;         // 4
inline constexpr std::size_t RS232_Parity = 0x0042;       // 2
inline constexpr std::size_t RS232_Stop_Bits = 0x0044;    // 4
inline constexpr std::size_t Rule_Table_Address = 0x0258; // 4, constant
inline constexpr std::size_t Rule_Count = 0x025C;         // 4
inline constexpr std::size_t RS485_2_Baud = 0x0260;       // 4
inline constexpr std::size_t RS485_2_Parity = 0x0264;     // 1
inline constexpr std::size_t RS485_2_Stop_Bits = 0x0265;  // 1
inline constexpr std::size_t Channel_Mask = 0x0267;       // 1
inline constexpr std::size_t Checksum = 0x07FC;           // 4, sum of the bytes before it

// A value-carrying field of the general record. The widths live only here:
// the compiler, the decoder and the emulator take them from this table.
struct General_Field {
    const char* name;
    std::size_t offset;
    std::size_t width;
    bool octets; // four bytes shown as an address
};

inline constexpr std::array<General_Field, 18> General_Fields = {{
    {"rs485_1_baud", RS485_1_Baud, 4, false},
    {"rs485_1_parity", RS485_1_Parity, 2, false},
    {"rs485_1_stop_bits", RS485_1_Stop_Bits, 4, false},
    {"ip_address", IP_Address, 4, true},
    {"subnet_mask", Subnet_Mask, 4, true},
    {"gateway", Gateway, 4, true},
    {"update_port", Update_Port, 2, false},
    {"modbus_tcp_port", Modbus_Port, 2, false},
    {"modbus_tcp_port_copy", Modbus_Port_Copy, 2, false},
    {"rs232_baud", RS232_Baud, 4, false},
    {"rs232_parity", RS232_Parity, 2, false},
    {"rs232_stop_bits", RS232_Stop_Bits, 4, false},
    {"rule_table_address", Rule_Table_Address, 4, false},
    {"rule_count", Rule_Count, 4, false},
    {"rs485_2_baud", RS485_2_Baud, 4, false},
    {"rs485_2_parity", RS485_2_Parity, 1, false},
    {"rs485_2_stop_bits", RS485_2_Stop_Bits, 1, false},
    {"channel_mask", Channel_Mask, 1, false},
}};

// The width of the general field at an offset; 0 for an offset no field has.
constexpr std::size_t Width_Of(std::size_t offset) {
    for (const General_Field& f : General_Fields) {
        if (f.offset == offset)
            return f.width;
    }
    return 0;
}

// The serial line fields of each channel, in channel-code order.
struct Serial_Field_Offsets {
    std::size_t baud, parity, stop_bits;
};
inline constexpr std::array<Serial_Field_Offsets, 3> Serial_Fields = {{
    {RS232_Baud, RS232_Parity, RS232_Stop_Bits},
    {RS485_1_Baud, RS485_1_Parity, RS485_1_Stop_Bits},
    {RS485_2_Baud, RS485_2_Parity, RS485_2_Stop_Bits},
}};

// The port the device keeps for updates, and the device address the rule
// table lands at.
inline constexpr std::uint16_t Update_Port_Value = Application_Port;
inline constexpr std::uint32_t Rule_Table_Address_Value = Configuration_Address + General_Size;

// Rule slot (TBankItem), offsets within the slot
inline constexpr std::size_t Item_Sentence = 0; // 2, sentence number 1..63
inline constexpr std::size_t Item_Position = 2; // 2, byte in the data array
inline constexpr std::size_t Item_Channel = 4;  // 1, channel code
inline constexpr std::size_t Item_Field = 5;    // 1, field index
inline constexpr std::size_t Item_Post_Op = 6;  // 1, post-operation code
inline constexpr std::size_t Item_Swaps = 7;    // 1, bit 0 bytes, bit 1 16-bit words
inline constexpr std::size_t Item_Instance = 8; // 1, instance index
inline constexpr std::uint8_t Swap_Bytes = 1;
inline constexpr std::uint8_t Swap_Words = 2;

constexpr std::size_t Item_Offset(std::size_t slot) {
    return General_Size + Item_Size * slot;
}

using Image = std::array<std::uint8_t, Image_Size>;

// Little-endian field access; width is 1, 2 or 4 bytes.
std::uint32_t Get(const std::uint8_t* bytes, std::size_t offset, std::size_t width);
// A general field by its offset, in its width.
inline std::uint32_t Get_Field(const std::uint8_t* general, std::size_t offset) {
    return Get(general, offset, Width_Of(offset));
}
// The sum of the general record's bytes before the checksum, modulo 2^32.
std::uint32_t Compute_Checksum(const std::uint8_t* general);

} // namespace vantorel::bank

namespace vantorel {

// A rule left out, by its row in the access file (from 1), with the text
// the reason is about (the Enable mark, channel, sentence or field).
struct Left_Out_Rule {
    int row;
    Left_Out reason;
    std::string text;
    bool operator==(const Left_Out_Rule&) const = default;
};

struct Bank_Result {
    bank::Image image{};
    int accepted = 0;   // rules stored in the image (at most 128)
    int skipped = 0;    // rows not stored: disabled, unresolvable or beyond the table
    int over_table = 0; // of the skipped, valid rules that found no free slot
    // Every skipped row but those marked "N", in file order.
    std::vector<Left_Out_Rule> left_out;
    // The access file's row (from 1) of each stored rule, in slot order.
    std::vector<int> slot_rows;
    // Every row of the access file as the image and the access window read it.
    std::vector<Rule_Meaning> rules;
};

// Builds the image from the configuration's ParGen.xml and access table
// (File_ParGen, File_NMEA_Access). A missing file gives the defaults; a file
// that does not parse throws File_Error naming it.
Bank_Result Compile_Bank(const Workspace& ws);
// The same from files already read: an encoder of the rules as
// Interpret_Rules reads them.
Bank_Result Compile_Bank(const ParGen_File& pargen, const std::vector<Access_Rule>& rules);

// Conf_Dir/bin/bank.bin.
std::filesystem::path Bank_File(const Workspace& ws);

// Writes the image to Bank_File atomically, creating the bin folder when it
// is missing. Throws File_Error.
void Save_Bank(const Workspace& ws, const bank::Image& image);

// The channel code of an upper-cased channel name when its bit is set in the
// channel mask: 0 RS232, 1 RS485 1 (also "RS485 / RS422"), 2 RS485 2; else -1.
int Serial_To_Code(std::string_view channel, std::uint8_t mask);

} // namespace vantorel

/*
 * Builds the configuration image the device reads. Compile_Bank fills the general record with the
 * no-ParGen defaults, overwrites it from the ParGen settings, fills the rule slots from the
 * interpreted access rules, writes the rule count and then the checksum. The order matters: the
 * checksum sums bytes that every earlier step writes, the rule count included, so it must be
 * written last. Fields are read and written little-endian by offset, and Put_Field takes each
 * width from General_Fields through Width_Of. The file also maps channel names to channel codes
 * and writes the image atomically under the configuration folder.
 */
#include "image/bank.h"

#include "comm/pargen.h"
#include "nmea/access_file.h"
#include "nmea/catalogue.h"
#include "util/ascii.h"
#include "util/file_io.h"
#include "util/int_conv.h"

#include <optional>
#include <string>
#include <system_error>

namespace vantorel {

namespace bank {

// Walks from the highest byte down, shifting what has been read so far up by one byte. For
// example, bytes 0x10 0x27 with width 2 give 0x2710, which is 10000. A width of 0 gives 0.
std::uint32_t Get(const std::uint8_t* bytes, std::size_t offset, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | bytes[offset + i];
    return value;
}

// Sums bytes 0 to 0x7FB with wrap-around modulo 2^32. The checksum field itself and the rule slots
// after the general record are not part of the sum.
std::uint32_t Compute_Checksum(const std::uint8_t* general) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < Checksum; ++i)
        sum += general[i];
    return sum;
}

} // namespace bank

namespace {

using namespace bank;

// Stores the low-order bytes of a value that fit the field's width.
void Put(std::uint8_t* bytes, std::size_t offset, std::size_t width, std::uint32_t value) {
    // Writes the low byte first, and bytes above the width are dropped: 0x12345 in width 2 stores
    // 0x45 0x23.
    for (std::size_t i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// An offset missing from General_Fields has width 0, so nothing is written for it.
void Put_Field(std::uint8_t* general, std::size_t offset, std::uint32_t value) {
    Put(general, offset, Width_Of(offset), value);
}

// The octets are copied as given, with the first octet at the lowest offset and no byte-order
// change.
void Put_Octets(std::uint8_t* general, std::size_t offset, std::array<std::uint8_t, 4> octets) {
    for (std::size_t i = 0; i < 4; ++i)
        general[offset + i] = octets[i];
}

// The general record before the settings are read: what the device gets when
// the configuration has no ParGen.xml.
void Init_General(std::uint8_t* general) {
    // Every byte not set here stays zero, because Bank_Result value-initializes the image; that
    // includes the RS485 2 fields, the channel mask and the rule count.
    Put_Field(general, RS485_1_Baud, no_pargen::Device_Baud);
    Put_Octets(general, IP_Address, no_pargen::Device_IP);
    Put_Octets(general, Subnet_Mask, no_pargen::Device_Subnet_Mask);
    Put_Octets(general, Gateway, no_pargen::Device_Gateway);
    Put_Field(general, Modbus_Port, no_pargen::Device_Modbus_Port);
    Put_Field(general, Modbus_Port_Copy, no_pargen::Device_Modbus_Port);
    Put_Field(general, RS232_Baud, no_pargen::Device_Baud);
}

// An octet or port text of the record as a number; a text that is not one
// counts as the record's default.
std::uint32_t Number_Of(const std::string& text, const std::string& default_text) {
    // The default text is itself parsed with a fallback of 0. So "abc" with the default "502"
    // gives 502, and two unreadable texts give 0.
    return static_cast<std::uint32_t>(Str_To_Int_Def(text, Str_To_Int_Def(default_text, 0)));
}

void Put_Address(std::uint8_t* general, std::size_t offset, const TOctets& octets,
                 const TOctets& defaults) {
    for (std::size_t i = 0; i < 4; ++i)
        general[offset + i] = static_cast<std::uint8_t>(Number_Of(octets[i], defaults[i]));
}

// Reads the communication settings into the general record.
void Load_General(std::uint8_t* general, const ParGen_File& pargen) {
    // These constants are written before the Exists check, so an image built without ParGen.xml
    // still carries them.
    Put_Field(general, Update_Port, Update_Port_Value);
    Put_Field(general, Rule_Table_Address, Rule_Table_Address_Value);
    // Without ParGen.xml, the values from Init_General stand and the channel mask stays 0.
    if (!pargen.Exists)
        return;
    const TParGen_Settings& s = pargen.Settings;
    const std::uint8_t mask = Image_Channel_Mask(pargen);
    general[Channel_Mask] = mask;
    const std::array<const TSerial_Line*, 3> lines = {&s.RS232, &s.RS485_1, &s.RS485_2};
    // The index ch is the channel code, and lines and Serial_Fields share its order. A channel
    // whose mask bit is clear keeps its Init_General values, which are zero for RS485 2.
    for (std::size_t ch = 0; ch < lines.size(); ++ch) {
        if (!(mask & Channel_Mask_Bit(static_cast<int>(ch))))
            continue;
        const Serial_Field_Offsets& f = Serial_Fields[ch];
        Put_Field(general, f.baud, pargen.Baud_Number[ch]);
        Put_Field(general, f.parity, static_cast<std::uint32_t>(lines[ch]->Parity));
        // The device's stop-bit code is one above the setting, so a Stop_Bits of 0 is stored as 1.
        Put_Field(general, f.stop_bits, static_cast<std::uint32_t>(lines[ch]->Stop_Bits + 1));
    }

    // A default-built settings object supplies the fallback text for each octet and for the port.
    const TParGen_Settings defaults;
    Put_Address(general, IP_Address, s.Modbus_TCP_Slave_IP, defaults.Modbus_TCP_Slave_IP);
    Put_Address(general, Subnet_Mask, s.Modbus_TCP_Slave_SM, defaults.Modbus_TCP_Slave_SM);
    Put_Address(general, Gateway, s.Modbus_TCP_Slave_GAT, defaults.Modbus_TCP_Slave_GAT);
    // This overwrites the gateway just written from the settings.
    if (!s.Modbus_TCP_Slave_EN_GAT)
        Put_Octets(general, Gateway, {255, 255, 255, 255});
    const std::uint32_t port = Number_Of(s.Modbus_TCP_Slave_Port, defaults.Modbus_TCP_Slave_Port);
    // Both port fields always get the same value.
    Put_Field(general, Modbus_Port, port);
    Put_Field(general, Modbus_Port_Copy, port);
}

// Fills the rule slots with the rules the image takes, in file order.
void Load_NMEA_Items(Bank_Result& result) {
    // The row counter advances for every rule, stored or not, so slot_rows and left_out give rows
    // as they appear in the access file, counted from 1.
    int row = 0;
    for (const Rule_Meaning& m : result.rules) {
        ++row;
        if (m.left_out) {
            result.left_out.push_back({row, *m.left_out, m.left_out_text});
            // Only rules left out for lack of a free slot count toward over_table.
            result.over_table += *m.left_out == Left_Out::Image_Full ? 1 : 0;
        }
        if (!m.In_Image()) {
            ++result.skipped;
            continue;
        }
        const Rule_Slot& s = m.slot;
        // The slot index is the number of rules stored so far, so stored rules fill the slots
        // densely in file order. For example, the third stored rule starts at 2048 + 12 × 2 =
        // 2072.
        std::uint8_t* item = result.image.data() + Item_Offset(result.slot_rows.size());
        Put(item, Item_Sentence, 2, static_cast<std::uint32_t>(s.sentence));
        Put(item, Item_Channel, 1, static_cast<std::uint32_t>(s.channel));
        Put(item, Item_Field, 1, static_cast<std::uint32_t>(s.field));
        Put(item, Item_Instance, 1, static_cast<std::uint32_t>(s.instance));
        Put(item, Item_Post_Op, 1, static_cast<std::uint32_t>(s.post_op));
        // This is a raw byte: bit 0 swaps bytes and bit 1 swaps 16-bit words.
        item[Item_Swaps] = static_cast<std::uint8_t>(s.swaps);
        Put(item, Item_Position, 2, static_cast<std::uint32_t>(s.position));
        ++result.accepted;
        result.slot_rows.push_back(row);
    }
}

} // namespace

// A name matches only when its mask bit is set as well, so a known channel that is switched off
// gives -1, the same as an unknown name. RS485 1 also accepts Old_RS485_1_Name.
int Serial_To_Code(std::string_view channel, std::uint8_t mask) {
    if (channel == Serial_Channel_Names[Channel_RS232] && (mask & Mask_RS232))
        return Channel_RS232;
    if ((channel == Old_RS485_1_Name || channel == Serial_Channel_Names[Channel_RS485_1]) &&
        (mask & Mask_RS485_1))
        return Channel_RS485_1;
    if (channel == Serial_Channel_Names[Channel_RS485_2] && (mask & Mask_RS485_2))
        return Channel_RS485_2;
    return -1;
}

Bank_Result Compile_Bank(const Workspace& ws) {
    return Compile_Bank(Read_ParGen(ws.File_ParGen), Read_Access_File(ws.File_NMEA_Access));
}

Bank_Result Compile_Bank(const ParGen_File& pargen, const std::vector<Access_Rule>& rules) {
    Bank_Result result;
    std::uint8_t* general = result.image.data();
    Init_General(general);
    Load_General(general, pargen);
    result.rules = Interpret_Rules(pargen, rules);
    Load_NMEA_Items(result);
    // The rule count lies inside the summed area, so it must be written before the checksum.
    Put_Field(general, Rule_Count, static_cast<std::uint32_t>(result.accepted));
    Put(general, Checksum, 4, Compute_Checksum(general));
    return result;
}

std::filesystem::path Bank_File(const Workspace& ws) {
    return ws.Conf_Dir / bank::Image_Path;
}

void Save_Bank(const Workspace& ws, const bank::Image& image) {
    const std::filesystem::path file = Bank_File(ws);
    std::error_code ignored; // a folder that cannot be made fails the write below
    // Only the last folder level is created. With the error_code overload a failure does not
    // throw.
    std::filesystem::create_directory(file.parent_path(), ignored);
    Write_File_Atomic(file,
                      std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

} // namespace vantorel

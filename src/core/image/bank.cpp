#include "image/bank.h"

#include "comm/pargen.h"
#include "nmea/access_file.h"
#include "nmea/catalogue.h"
#include "util/ascii.h"
#include "util/file_io.h"
#include "util/int_conv.h"
#include "util/xml.h"

#include <optional>
#include <string>
#include <system_error>

namespace vantorel {

namespace bank {

std::uint32_t Get(const std::uint8_t* bytes, std::size_t offset, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | bytes[offset + i];
    return value;
}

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
    for (std::size_t i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Put_Octets(std::uint8_t* general, std::size_t offset, std::array<std::uint8_t, 4> octets) {
    for (std::size_t i = 0; i < 4; ++i)
        general[offset + i] = octets[i];
}

// The general record before the settings are read: what the device gets when
// the configuration has no ParGen.xml.
void Init_General(std::uint8_t* general) {
    Put(general, RS485_1_Baud, 4, 9600);
    Put_Octets(general, IP_Address, {192, 168, 2, 205});
    Put_Octets(general, Subnet_Mask, {255, 255, 255, 0});
    Put_Octets(general, Gateway, {255, 255, 255, 255});
    Put(general, Modbus_Port, 2, 10001);
    Put(general, Modbus_Port_Copy, 2, 10001);
    Put(general, RS232_Baud, 4, 9600);
}

class General_Reader {
public:
    explicit General_Reader(pugi::xml_node root) : keys_(root) {}

    std::optional<std::string> Text(const std::string& key) const { return keys_.Text(key); }
    std::uint32_t Number(const std::string& key, std::int32_t fallback) const {
        const auto text = Text(key);
        return static_cast<std::uint32_t>(text ? Str_To_Int_Def(*text, fallback) : fallback);
    }
    bool Flag(const std::string& key) const { return Text(key) == "1"; }

    void Octets(std::uint8_t* general, std::size_t offset, const std::string& stem,
                const TOctets& defaults) const {
        for (std::size_t i = 0; i < 4; ++i) {
            const std::uint32_t v =
                Number(stem + std::to_string(i + 1), Str_To_Int_Def(defaults[i], 0));
            general[offset + i] = static_cast<std::uint8_t>(v);
        }
    }

    struct Serial_Fields {
        std::size_t baud, parity, parity_width, stop_bits, stop_bits_width;
    };
    void Serial(std::uint8_t* general, const std::string& stem, const Serial_Fields& f) const {
        Put(general, f.baud, 4, Number(stem + "_BAUDRATE", 4800));
        const std::string parity = Text(stem + "_PARITY").value_or("");
        Put(general, f.parity, f.parity_width, static_cast<std::uint32_t>(Parity_to_Index(parity)));
        const std::string stop = Text(stem + "_STOP_BITS").value_or("");
        Put(general, f.stop_bits, f.stop_bits_width,
            static_cast<std::uint32_t>(StopBits_to_Index(stop) + 1));
    }

private:
    ParGen_Keys keys_;
};

// Reads the communication settings into the general record; returns the
// channel mask.
std::uint8_t Load_General(std::uint8_t* general, const std::filesystem::path& file) {
    Put(general, Update_Port, 2, Update_Port_Value);
    Put(general, Rule_Table_Address, 4, Rule_Table_Address_Value);
    const Xml_File xml = Load_Xml_Or_Throw(file);
    if (!xml.Parsed())
        return 0;
    const General_Reader read(xml.Root());

    std::uint8_t mask = 0;
    if (read.Flag("RS232_ENABLE"))
        mask |= Mask_RS232;
    if (read.Flag("RS485_1_ENABLE"))
        mask |= Mask_RS485_1;
    if (read.Flag("RS485_2_ENABLE"))
        mask |= Mask_RS485_2;
    general[Channel_Mask] = mask;

    if (mask & Mask_RS485_1)
        read.Serial(general, "RS485_1", {RS485_1_Baud, RS485_1_Parity, 2, RS485_1_Stop_Bits, 4});
    if (mask & Mask_RS232)
        read.Serial(general, "RS232", {RS232_Baud, RS232_Parity, 2, RS232_Stop_Bits, 4});
    if (mask & Mask_RS485_2)
        read.Serial(general, "RS485_2", {RS485_2_Baud, RS485_2_Parity, 1, RS485_2_Stop_Bits, 1});

    const TParGen_Settings defaults;
    read.Octets(general, IP_Address, "Modbus_TCP_Slave_IP", defaults.Modbus_TCP_Slave_IP);
    read.Octets(general, Subnet_Mask, "Modbus_TCP_Slave_SM", defaults.Modbus_TCP_Slave_SM);
    read.Octets(general, Gateway, "Modbus_TCP_Slave_GAT", defaults.Modbus_TCP_Slave_GAT);
    if (!read.Flag("Modbus_TCP_Slave_EN_GAT"))
        Put_Octets(general, Gateway, {255, 255, 255, 255});

    const std::uint32_t port = read.Number("Modbus_TCP_Slave_Port", 502);
    Put(general, Modbus_Port, 2, port);
    Put(general, Modbus_Port_Copy, 2, port);
    return mask;
}

// The attributes the image uses, looked up in the order the access window
// writes them so that each lookup starts where the previous one ended.
struct Row_Texts {
    std::string_view enable, channel, sentence, index, field, post_op, swap_all, swap16, position;

    explicit Row_Texts(pugi::xml_node row) {
        pugi::xml_attribute hint;
        const auto get = [&](const char* name) -> std::string_view {
            return row.attribute(name, hint).value();
        };
        enable = get("Enable");
        channel = get("Serial_Channel");
        sentence = get("Sentence");
        index = get("Index");
        field = get("DataField");
        post_op = get("PortOperation");
        swap_all = get("SwapAll");
        swap16 = get("Swap16");
        position = get("Position");
    }
};

bool Is_Yes(std::string_view text) {
    return Same_Text_No_Case(Trim(text), "Y");
}

std::int32_t Number_Or_0(std::string_view text) {
    return Str_To_Int_Def(Trim(text), 0);
}

// Fills the rule slots from the access table's enabled, resolvable rows, in
// file order, as far as the table has room.
void Load_NMEA_Items(Bank_Result& result, std::uint8_t mask, const std::filesystem::path& file) {
    const Xml_File xml = Load_Xml_Or_Throw(file);
    if (!xml.Parsed())
        return;
    for (pugi::xml_node row : Access_Listener_Node(xml).children(Access_Row)) {
        const Row_Texts t(row);
        const int channel =
            t.enable == "Y" ? Serial_To_Code(Upper_Case(Trim(t.channel)), mask) : -1;
        const int sentence = channel >= 0 ? Find_Sentence(Upper_Case(Trim(t.sentence))) : -1;
        const bool known =
            sentence >= 1 && sentence <= Sentence_Count && Sentence_Supported(sentence);
        const int field = known ? GetIndexDataField(sentence, Upper_Case(Trim(t.field))) : -1;
        if (field < 0) {
            ++result.skipped;
            continue;
        }
        const auto slot = static_cast<std::size_t>(result.accepted);
        if (slot == Item_Slots) {
            ++result.skipped;
            ++result.over_table;
            continue;
        }
        std::uint8_t* item = result.image.data() + Item_Offset(slot);
        Put(item, Item_Sentence, 2, static_cast<std::uint32_t>(sentence));
        Put(item, Item_Channel, 1, static_cast<std::uint32_t>(channel));
        Put(item, Item_Field, 1, static_cast<std::uint32_t>(field));
        if (Find_Instance_Index(sentence, field) != nullptr)
            Put(item, Item_Instance, 1, static_cast<std::uint32_t>(Number_Or_0(t.index)));
        Put(item, Item_Post_Op, 1,
            static_cast<std::uint32_t>(GetIndexPostOperation(Trim(t.post_op))));
        item[Item_Swaps] = static_cast<std::uint8_t>((Is_Yes(t.swap_all) ? Swap_Bytes : 0) |
                                                     (Is_Yes(t.swap16) ? Swap_Words : 0));
        Put(item, Item_Position, 2, static_cast<std::uint32_t>(Number_Or_0(t.position)));
        ++result.accepted;
    }
}

} // namespace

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
    Bank_Result result;
    std::uint8_t* general = result.image.data();
    Init_General(general);
    const std::uint8_t mask = Load_General(general, ws.File_ParGen);
    Load_NMEA_Items(result, mask, ws.File_NMEA_Access);
    Put(general, Rule_Count, 4, static_cast<std::uint32_t>(result.accepted));
    Put(general, Checksum, 4, Compute_Checksum(general));
    return result;
}

std::filesystem::path Bank_File(const Workspace& ws) {
    return ws.Conf_Dir / "bin" / "bank.bin";
}

void Save_Bank(const Workspace& ws, const bank::Image& image) {
    const std::filesystem::path file = Bank_File(ws);
    std::error_code ignored; // a folder that cannot be made fails the write below
    std::filesystem::create_directory(file.parent_path(), ignored);
    Write_File_Atomic(file,
                      std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

} // namespace vantorel

/*
 * Gathers what one device description is built from: the slave identity from the settings file and
 * the enabled variable rows of both tables from the variables file. Load_ESI_Sources loads the
 * settings, then builds blank tables and fills them with the same loader the variables window
 * uses. Read_Rules walks each table's enabled rows, maps each Type through ESI_Data_Type and sums
 * the byte size with Byte_Counter; only the Slave To Master size is kept.
 */
#include "ethercat/esi_sources.h"

#include "comm/pargen.h"
#include "ethercat/esi_identity.h"
#include "ethercat/ethercat_file.h"
#include "util/ascii.h"
#include "util/int_conv.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

namespace vantorel {

namespace {

// One variable type, matched against the trimmed, upper-cased Type, with its ESI name and bit
// length.
struct Type_Map {
    std::string_view type; // upper case
    std::string_view esi;
    std::int32_t bits;
};

constexpr std::array<Type_Map, 8> Fixed_Types{{
    {"BOOL", "BIT", 1},
    {"INT8", "SINT", 8},
    {"INT16", "INT", 16},
    {"INT32", "DINT", 32},
    {"UINT8", "USINT", 8},
    {"UINT16", "UINT", 16},
    {"UINT32", "UDINT", 32},
    {"FLOAT32", "REAL", 32},
}};

constexpr std::string_view Bit_Type = "BIT";

// Counts the bytes that a list of rules takes: a run of bits takes a byte
// for each started eight, any other entry its own size.
class Byte_Counter {
public:
    void Add(const TEtherCAT_Rule& rule) {
        if (rule.DataType == Bit_Type) {
            // The post-increment tests the count before this bit, so the 1st and 9th bits of a run
            // each start a byte. Example: three BIT rules then an INT16 give 1 + 2 = 3 bytes.
            if (run_bits_++ % 8 == 0)
                ++bytes_;
        } else {
            run_bits_ = 0;
            // Any other entry ends the run, so a later BIT starts a fresh byte.
            bytes_ += rule.Length / 8;
        }
    }
    std::int64_t Bytes() const { return bytes_; }

private:
    std::int64_t run_bits_ = 0;
    std::int64_t bytes_ = 0;
};

// The enabled rows of one table as the variables window shows them, in
// order; returns their byte size.
std::int64_t Read_Rules(const Grid_Table& table, bool slave_to_master,
                        std::vector<TEtherCAT_Rule>& rules) {
    const Var_Columns& vc = Var_Layout(slave_to_master);
    Byte_Counter counter;
    const int used = Used_Var_Rows(table);
    // Rows run from 1, since row 0 holds the headers; disabled rows add neither a rule nor bytes.
    for (int r = 1; r <= used; ++r) {
        if (!table.Checked(r, vc.Enable))
            continue;
        // A Length that is no number gives 0. ESI_Data_Type writes rule.Length on every path.
        const std::int32_t length = Str_To_Int_Def(table.Text(r, vc.Length), 0);
        TEtherCAT_Rule rule;
        rule.DataType = ESI_Data_Type(table.Text(r, vc.Type), length, rule.Length);
        rule.Name = table.Text(r, vc.Name);
        counter.Add(rule);
        rules.push_back(std::move(rule));
    }
    return counter.Bytes();
}

std::string Hex_Byte(unsigned value) {
    std::array<char, 3> buf{};
    std::snprintf(buf.data(), buf.size(), "%02X", value & 0xFFu);
    return buf.data();
}

} // namespace

std::string ESI_Data_Type(std::string_view type, std::int32_t length_bytes,
                          std::int32_t& bit_length) {
    const std::string upper = Upper_Case(Trim(type));
    for (const Type_Map& t : Fixed_Types) {
        if (upper == t.type) {
            bit_length = t.bits;
            return std::string(t.esi);
        }
    }
    if (upper == "STRING") {
        // A negative length takes no room; a huge one stays within 32 bits.
        constexpr std::int32_t max_bytes = std::numeric_limits<std::int32_t>::max() / 8;
        // Example: " string " with length 10 gives 80 bits.
        bit_length = 8 * std::clamp(length_bytes, 0, max_bytes);
        return "STRING(n)";
    }
    // Anything else becomes a single bit, including ByteString, whose upper-cased name is not in
    // the table.
    bit_length = 1;
    return std::string(Bit_Type);
}

std::string Three_Digits(int n) {
    const std::string digits = std::to_string(n);
    // Example: 7 gives "007", 42 gives "042", and 1234 stays "1234".
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

TESI_Data Load_ESI_Sources(const std::filesystem::path& file_pargen,
                           const std::filesystem::path& file_ethercat) {
    TESI_Data data;
    const TParGen_Settings settings = Load_ParGen(file_pargen);
    data.Slave_Name = settings.EtherCAT_Slave.Slave_Name;
    data.Revision_Number = Str_To_Int_Def(settings.EtherCAT_Slave.Revision_Number, 0);
    data.Node_Address =
        static_cast<std::uint16_t>(Str_To_Int_Def(settings.EtherCAT_Slave.Node_Address, 1));
    // Low byte first: address 0x1234 gives "3412", and the default 1 gives "0100".
    data.Node_Address_Text = Hex_Byte(data.Node_Address) + Hex_Byte(data.Node_Address >> 8u);
    data.Product_Code = std::string(esi::Product_Code);

    // The variables window's reader, so that the description lists what the
    // window shows.
    UI_Texts_Table texts;
    texts.Load_Default_Texts();
    TEtherCAT_Tables tables = Make_EtherCAT_Tables(texts);
    Load_EtherCAT_Tables(file_ethercat, tables);
    data.Input_Bytes = Read_Rules(tables.StM, true, data.Tx_Rules);
    // The outputs' byte count is discarded.
    Read_Rules(tables.MtS, false, data.Rx_Rules);
    return data;
}

TESI_Data Load_ESI_Sources(const Workspace& ws) {
    return Load_ESI_Sources(ws.File_ParGen, ws.File_EtherCAT);
}

} // namespace vantorel

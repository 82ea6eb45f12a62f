#pragma once

#include "app/workspace.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// One process data entry of the device description.
struct TEtherCAT_Rule {
    std::string DataType; // ESI type name
    std::int32_t Length;  // bits
    std::string Name;     // as typed in the table
    bool operator==(const TEtherCAT_Rule&) const = default;
};

// What one generation of the device description is made from.
struct TESI_Data {
    std::string Slave_Name = "EtherCAT Slave";
    std::int32_t Revision_Number = 0;
    std::uint16_t Node_Address = 1;
    std::string Node_Address_Text = "0100"; // low byte, then high byte
    std::string Product_Code;
    std::int64_t Input_Bytes = 0;
    std::vector<TEtherCAT_Rule> Tx_Rules; // enabled Slave To Master rows: device inputs
    std::vector<TEtherCAT_Rule> Rx_Rules; // enabled Master To Slave rows: device outputs
};

// The ESI type name of a variable type (upper-cased and trimmed first) and
// its bit length; a string takes 8 bits per byte of length_bytes, anything
// unknown is one bit.
std::string ESI_Data_Type(std::string_view type, std::int32_t length_bytes,
                          std::int32_t& bit_length);

// "00" + n up to 9, "0" + n up to 99, then n.
std::string Three_Digits(int n);

// Reads the identity from the settings file and the rules from the variables
// file; missing files and values take their defaults. A file that does not
// parse throws File_Error naming it.
TESI_Data Load_ESI_Sources(const std::filesystem::path& file_pargen,
                           const std::filesystem::path& file_ethercat);
TESI_Data Load_ESI_Sources(const Workspace& ws);

} // namespace vantorel

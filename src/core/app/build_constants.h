#pragma once

#include <string_view>

// The constants of the variant this program is built for. Everything that
// differs per variant of the converter family is chosen here.
namespace vantorel::build {

inline constexpr int Variant = 352;
inline constexpr std::string_view SW_Code = "SW40352";
inline constexpr std::string_view SW_Version = "1.117";
inline constexpr std::string_view Doc_Code = "MN40352";
inline constexpr std::string_view Product_Number = "40352";
inline constexpr std::string_view Title_Text =
    "Tarvex - Configurator SW40352 - NMEA 0183 / Modbus TCP Slave ";
inline constexpr std::string_view SW_Desc = "NMEA 0183 / Modbus TCP Slave - Converter";
inline constexpr std::string_view Product_Name = "Software Vantorel ";

inline constexpr std::string_view Default_IP = "192.168.2.205";
inline constexpr std::string_view Default_Language = "English";

inline constexpr std::string_view Settings_File = "Vantorel.xml";
inline constexpr std::string_view Master_Folder = "MASTER";
inline constexpr std::string_view Projects_Folder = "PROJECTS";
inline constexpr std::string_view Language_Folder = "LANGUAGE";

// The maker's web pages: host from Maker_Url() (maker_web.h), these paths fixed.
inline constexpr std::string_view Version_Path = "/home/download/GetversionSW.asp";
inline constexpr std::string_view Download_Path = "/Home/download/download.asp";
inline constexpr std::string_view Download_Fragment = "#HD40352";
inline constexpr std::string_view Home_Path = "/HOME/default.asp";

// The updater's parameter file. The protection value ("0x" + three hexadecimal
// digits) and the CSS command code ("0x" + two) are fixed by the device's boot
// loader.
inline constexpr std::string_view Updater_Title = "Tarvex - SW40352 Ethernet Update";
inline constexpr std::string_view Firmware_Image = "Sim40352.sim";
inline constexpr std::string_view Boot_Protection = "0x5A3";
inline constexpr std::string_view Boot_Command_CSS = "0xC5";

} // namespace vantorel::build

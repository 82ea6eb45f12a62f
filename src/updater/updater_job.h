#pragma once

#include "boot/device_store.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantorel::updater {

// One file for the device, as an Operation element of the parameter file names it.
struct Operation {
    std::filesystem::path file;
    std::vector<std::uint8_t> data;
    std::string ip;             // Ope_IP_Address, else IP_Address_Dev
    std::uint16_t port = 0;     // Ope_Port
    std::uint16_t port_sec = 0; // Ope_Port_Sec; 0 when there is none
    std::uint32_t start_address = 0;
    std::uint8_t bank_type = 0;
    std::uint8_t memory_type = 0;
    bool read_back = false;
    boot::Css_Write css;
    bool go_to_app_after = false;
};

struct Job {
    std::filesystem::path param_file;
    std::string title;
    std::uint32_t protection = 0;
    std::vector<Operation> operations;

    // The title of the updater's windows and boxes: the job's, else the
    // program's name in words.
    std::string Title() const { return title.empty() ? "Ethernet Update" : title; }
};

// A parameter file, or a file it names, that cannot be used. The message
// says which and why.
class Job_Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Ethernet_Update.xml in the program folder: VANTOREL_HOME when set, else the
// user's data folder for an installed updater, else the updater's own folder.
std::filesystem::path Default_Param_File();

// Reads and checks the parameter file and reads every file it names, so that
// nothing is sent unless the whole job can be done. Throws Job_Error.
Job Load_Job(const std::filesystem::path& param_file);

} // namespace vantorel::updater

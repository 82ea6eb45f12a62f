#pragma once

#include "comm/pargen.h"
#include "device_options.h"
#include "device_program.h"
#include "image/bank.h"
#include "mqtt/publish_rules.h"
#include "mqtt_link.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A configuration folder as the converter runs it: the image compiled in
// memory by the one compiler, the settings of the outputs from ParGen.xml,
// and the publish table of MQTT_Set_Topic.xml.
namespace vantorel::emu {

struct Folder_Config {
    bank::Image image{};
    std::string compile_report; // as vantorel-cli compile prints it
    TParGen_Settings settings;
    bool modbus_serial = false; // the folder sets up the Modbus serial slave
    std::vector<Publish_Rule> publish;
    std::string topics_error;                  // the MQTT window's first error, "" when none
    std::vector<std::string> topic_warnings;   // rows that never publish
    std::string name;                          // the folder's own name
    std::vector<std::string> mnemonics;        // of each slot's rule
    std::string registers_html, registers_csv; // as vantorel-cli registers writes them
};

// Reads the folder in the workspace's language. Throws std::runtime_error
// naming the file that cannot be read.
Folder_Config Read_Folder_Config(const std::string& folder);

// Certificates handed to the MQTT library as files: each private to the
// user (0600) and removed when this goes.
class Secret_Files {
public:
    Secret_Files() = default;
    ~Secret_Files();
    Secret_Files(const Secret_Files&) = delete;
    Secret_Files& operator=(const Secret_Files&) = delete;
    // A new file holding the text; its path. Throws std::runtime_error.
    std::string Add(const std::string& text, const char* what);

private:
    std::vector<std::string> paths_;
};

// The broker settings of the MQTT and TLS groups, the broker of the command
// line taking the place of the server. Nothing when no broker is set at all.
// Throws std::invalid_argument for a setting out of range.
std::optional<Mqtt_Settings> Make_Mqtt_Settings(const TParGen_Settings& s,
                                                const std::optional<Broker_Url>& broker,
                                                const std::string& folder, Secret_Files& files);

// The outputs the options and the folder (when one is run) set up; prints
// the folder's compile report and topic table findings to info first.
// Throws std::runtime_error or std::invalid_argument for an output that
// cannot be.
Device_Outputs Make_Outputs(const Device_Options& options, const Folder_Config* folder,
                            Secret_Files& files, std::FILE* info);

} // namespace vantorel::emu

#pragma once

#include "app/workspace.h"

#include <string>
#include <string_view>

namespace vantorel {

// The part of the workspace kept in Vantorel.xml.
struct Setting_Values {
    std::string Conf_Name;
    std::string Last_IP;
    std::string Lang_Name;
    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field = false;
    bool Enable_Auto_Size = false;
};

// Reads the settings document; every value by itself, each missing one taking
// its default. A document that does not parse gives all the defaults.
Setting_Values Parse_Setting(std::string_view xml_bytes);

// Reads Exe_Dir/Vantorel.xml into the workspace (defaults when missing,
// unreadable or unparsable). Conf_Dir is left for Decide_Open_Configuration.
void Read_Setting(Workspace& ws);

// The settings document as written.
std::string Setting_Document(const Workspace& ws);

// Writes Exe_Dir/Vantorel.xml. Throws File_Error with the system's message.
void Save_Setting(const Workspace& ws);

} // namespace vantorel

/*
 * Reads and writes the program's settings XML beside the executable. Parse_Setting turns the
 * document's bytes into Setting_Values, with build defaults for the IP address and language.
 * Read_Setting treats a missing or unreadable file as empty bytes, so it gets the defaults, then
 * copies the values into the workspace. Setting_Document builds the document back from the
 * workspace, and Save_Setting writes it. The element names in Parse_Setting and Setting_Document
 * must stay the same, or a saved value will not read back.
 */
#include "app/settings_file.h"

#include "app/build_constants.h"
#include "util/error.h"
#include "util/file_io.h"
#include "util/xml.h"

#include <system_error>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// The fallback is used only when Child_Text reports the element as not found. A found element
// keeps its text, even when that text is empty.
std::string Text_Or(pugi::xml_node parent, const char* name, std::string_view fallback) {
    const Xml_Text t = Child_Text(parent, name);
    return t.found ? t.text : std::string(fallback);
}

// Only the exact text "1" is true. "true", " 1" and a missing element all read as false.
bool Flag(pugi::xml_node parent, const char* name) {
    return Child_Text(parent, name).text == "1";
}

void Add_Value(pugi::xml_node parent, const char* group, const char* key,
               const std::string& value) {
    // Nests the value two levels deep, as <group><key>value</key></group>, which is the shape
    // Parse_Setting reads back.
    parent.append_child(group).append_child(key).text().set(value.c_str());
}

const char* Flag_Text(bool flag) {
    return flag ? "1" : "0";
}

} // namespace

Setting_Values Parse_Setting(std::string_view xml_bytes) {
    Setting_Values v;
    // The defaults are set before parsing, so an unparsable document still returns them.
    v.Last_IP = build::Default_IP;
    v.Lang_Name = build::Default_Language;
    const Xml_File file = Parse_Xml(xml_bytes);
    if (!file.Parsed())
        return v;
    const pugi::xml_node root = file.Root();
    // The configuration name has no default. It is checked later by Decide_Open_Configuration.
    const Xml_Text proj = Child_Text(root.child("lastproj"), "projectname");
    v.Conf_Name = proj.text;
    v.Last_IP = Text_Or(root.child("lastipadd"), "ipaddress", build::Default_IP);
    v.Lang_Name = Text_Or(root.child("lastlang"), "language", build::Default_Language);
    const pugi::xml_node internet = root.child("lastinternet");
    v.Enable_Internet = Flag(internet, "enable_internet");
    v.Enable_Update = Flag(internet, "enable_update");
    v.Enable_Jump_Field = Flag(internet, "enable_jump_field_tables");
    v.Enable_Auto_Size = Flag(internet, "Double_Click_Auto_Size");
    return v;
}

void Read_Setting(Workspace& ws) {
    std::string bytes;
    try {
        const fs::path path = ws.Exe_Dir / build::Settings_File;
        std::error_code ec;
        // An error while checking existence counts as a missing file, so bytes stays empty and the
        // defaults apply.
        if (fs::exists(path, ec))
            bytes = Read_File_Bytes(path);
    } catch (const File_Error&) {
        bytes.clear(); // an unreadable settings file counts as a missing one
    }
    const Setting_Values v = Parse_Setting(bytes);
    ws.Conf_Name = v.Conf_Name;
    // Conf_Dir is left empty here. Decide_Open_Configuration sets it only after checking the
    // folder.
    ws.Conf_Dir.clear();
    ws.Last_IP = v.Last_IP;
    ws.Lang_Name = v.Lang_Name;
    ws.Enable_Internet = v.Enable_Internet;
    ws.Enable_Update = v.Enable_Update;
    ws.Enable_Jump_Field = v.Enable_Jump_Field;
    ws.Enable_Auto_Size = v.Enable_Auto_Size;
}

std::string Setting_Document(const Workspace& ws) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Conf_Settings");
    Add_Value(root, "lastproj", "projectname", ws.Conf_Name);
    Add_Value(root, "lastipadd", "ipaddress", ws.Last_IP);
    Add_Value(root, "lastlang", "language", ws.Lang_Name);
    pugi::xml_node internet = root.append_child("lastinternet");
    internet.append_child("enable_internet").text().set(Flag_Text(ws.Enable_Internet));
    internet.append_child("enable_update").text().set(Flag_Text(ws.Enable_Update));
    internet.append_child("enable_jump_field_tables").text().set(Flag_Text(ws.Enable_Jump_Field));
    internet.append_child("Double_Click_Auto_Size").text().set(Flag_Text(ws.Enable_Auto_Size));
    return Xml_To_String(doc);
}

void Save_Setting(const Workspace& ws) {
    // The path is the same one Read_Setting reads.
    Write_File_Atomic(ws.Exe_Dir / build::Settings_File, Setting_Document(ws));
}

} // namespace vantorel

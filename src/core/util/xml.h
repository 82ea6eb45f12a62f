#pragma once

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace vantorel {

// A configuration file as read: missing is no error, a file that does not
// parse carries the parser's message and must never be overwritten unasked.
struct Xml_File {
    enum class Status { Missing, Parsed, Failed };
    Status status = Status::Missing;
    pugi::xml_document doc;
    std::string error; // "path: message" when Failed

    bool Parsed() const { return status == Status::Parsed; }
    // The document's first node, taken as the root without checking its name.
    // A declaration or comment in front makes it a non-element, so every child
    // lookup below it comes back empty and the readers fall back to defaults.
    pugi::xml_node Root() const { return doc.first_child(); }
};

// Parses keeping declarations, document types and comments, so that Root() is
// the first node.
Xml_File Load_Xml(const std::filesystem::path& path);
Xml_File Parse_Xml(std::string_view bytes);

// Load_Xml, but a file that exists and does not parse throws File_Error.
Xml_File Load_Xml_Or_Throw(const std::filesystem::path& path);

// Empties the document, adds the root element and the version comment after it
// at document level ("SW_VERSION = " + version). Returns the root.
pugi::xml_node Start_Xml_Document(pugi::xml_document& doc, const char* root_name,
                                  std::string_view version);

// Indented, or all on one line as the topic and EtherCAT files are written.
enum class Xml_Layout { Indented, Flat };

// The document as written by this program: UTF-8, no declaration.
std::string Xml_To_String(const pugi::xml_document& doc, Xml_Layout layout = Xml_Layout::Indented);

// Xml_To_String, then an atomic replace of the file. Throws File_Error.
void Save_Xml(const pugi::xml_document& doc, const std::filesystem::path& path,
              Xml_Layout layout = Xml_Layout::Indented);

// The text of the named child element; found tells a missing element from an
// empty one, which readers treat differently.
struct Xml_Text {
    bool found = false;
    std::string text;
};
Xml_Text Child_Text(pugi::xml_node parent, const char* name);

} // namespace vantorel

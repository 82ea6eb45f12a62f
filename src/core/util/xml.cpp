/*
 * Reads and writes the program's XML files through pugixml. Load_Xml reads the bytes with
 * Read_File_Bytes and hands them to Parse_Xml, and Load_Xml_Or_Throw turns its Failed status into
 * File_Error. For writing, Start_Xml_Document empties a document and sets up its root, and
 * Save_Xml serializes it with Xml_To_String before an atomic replace.
 */
#include "util/xml.h"

#include "util/error.h"
#include "util/file_io.h"

#include <sstream>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// A document type declaration is kept too: in front of the root it is the first node.
constexpr unsigned Parse_Options = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;

} // namespace

Xml_File Parse_Xml(std::string_view bytes) {
    Xml_File file;
    const pugi::xml_parse_result result =
        file.doc.load_buffer(bytes.data(), bytes.size(), Parse_Options, pugi::encoding_auto);
    if (result) {
        file.status = Xml_File::Status::Parsed;
    } else {
        file.status = Xml_File::Status::Failed;
        file.error =
            std::string(result.description()) + " at offset " + std::to_string(result.offset);
        // A failed parse leaves an empty document, so Root() finds nothing. The message carries
        // pugixml's byte offset.
        file.doc.reset();
    }
    return file;
}

Xml_File Load_Xml(const fs::path& path) {
    std::error_code ec;
    // exists returns false when it cannot check the path, so that case also yields the default
    // Missing status, with no error.
    if (!fs::exists(path, ec))
        return {};
    std::string bytes;
    try {
        bytes = Read_File_Bytes(path);
    } catch (const File_Error& e) {
        Xml_File failed;
        failed.status = Xml_File::Status::Failed;
        // The File_Error message already names the file, so no path is prefixed here.
        failed.error = e.what();
        return failed;
    }
    Xml_File file = Parse_Xml(bytes);
    if (!file.Parsed())
        file.error = path.string() + ": " + file.error;
    return file;
}

Xml_File Load_Xml_Or_Throw(const fs::path& path) {
    Xml_File file = Load_Xml(path);
    // A Missing file passes with an empty document, and only Failed throws.
    if (file.status == Xml_File::Status::Failed)
        throw File_Error(file.error);
    return file;
}

pugi::xml_node Start_Xml_Document(pugi::xml_document& doc, const char* root_name,
                                  std::string_view version) {
    doc.reset();
    // The root is appended before the comment, so it stays the first node that Root() returns.
    pugi::xml_node root = doc.append_child(root_name);
    const std::string comment = "SW_VERSION = " + std::string(version);
    doc.append_child(pugi::node_comment).set_value(comment.c_str());
    return root;
}

std::string Xml_To_String(const pugi::xml_document& doc, Xml_Layout layout) {
    std::ostringstream out;
    const unsigned format = layout == Xml_Layout::Indented ? pugi::format_indent : pugi::format_raw;
    // The indent is two spaces, and format_no_declaration leaves out the XML declaration.
    doc.save(out, "  ", format | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(out).str();
}

void Save_Xml(const pugi::xml_document& doc, const fs::path& path, Xml_Layout layout) {
    Write_File_Atomic(path, Xml_To_String(doc, layout));
}

Xml_Text Child_Text(pugi::xml_node parent, const char* name) {
    const pugi::xml_node child = parent.child(name);
    if (!child)
        return {};
    // found is true even when the element is empty, since child_value then gives "".
    return {true, child.child_value()};
}

} // namespace vantorel

/*
 * Reads the updater's parameter file into a Job and checks everything before anything is sent.
 * Load_Job reads the file within a size limit, parses the XML and checks the device address and
 * the protection value. It then builds one Operation per Operation element through
 * Operation_Reader and Read_Operation. Each named file is read into memory and, for the
 * configuration bank type, checked as an image. The first problem throws Job_Error, with a message
 * naming the operation and the field.
 */
#include "updater/updater_job.h"

#include "boot/protocol.h"
#include "image/image_check.h"
#include "image/memory_map.h"
#include "image/updater_param.h"
#include "platform/program_folder.h"
#include "text/ip_address.h"
#include "util/ascii.h"
#include "util/error.h"
#include "util/file_io.h"
#include "util/int_conv.h"
#include "util/xml.h"

#include <optional>

namespace vantorel::updater {

namespace fs = std::filesystem;

namespace {

// A parameter file is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t Max_Param_File = 1u << 20;

// Every failure in this file goes through here, so all of them surface as Job_Error.
[[noreturn]] void Fail(const std::string& message) {
    throw Job_Error(message);
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A number of the parameter file (decimal, or hexadecimal after "0x" or "$")
// from 0 to max.
std::optional<std::uint32_t> Unsigned(std::string_view text, std::uint32_t max) {
    const std::string_view t = Trim(text);
    const std::optional<std::int32_t> v = Str_To_Int(t);
    // Text starting with '-' is refused. Any other negative result is taken as its 32-bit pattern
    // (for example, -1 becomes 4294967295) and then checked against max.
    if (!v || (*v < 0 && !t.empty() && t.front() == '-'))
        return std::nullopt;
    const auto u = static_cast<std::uint32_t>(*v);
    if (u > max)
        return std::nullopt;
    return u;
}

// Reads a file that must be a regular file of at most max bytes.
std::string Read_Regular_File(const fs::path& file, std::uintmax_t max, const std::string& what) {
    // Errors from status and file_size land in ec, so a missing or unsizable file ends in Fail
    // rather than a filesystem exception.
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status))
        Fail(what + " " + file.string() + " is missing");
    if (!fs::is_regular_file(status))
        Fail(what + " " + file.string() + " is not a regular file");
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > max)
        Fail(what + " " + file.string() + " is larger than " + std::to_string(max) + " bytes");
    try {
        return Read_File_Bytes(file);
    } catch (const File_Error& e) {
        Fail(what + " cannot be read: " + e.what());
    }
}

class Operation_Reader {
public:
    Operation_Reader(pugi::xml_node node, std::size_t number) : node_(node), number_(number) {}

    std::string Text(const char* key) const {
        return std::string(Trim(Child_Text(node_, key).text));
    }
    // Only the exact text 1 sets a flag, so "true", "yes" or a missing element read as false.
    bool Flag(const char* key) const { return Text(key) == "1"; }

    std::uint32_t Number(const char* key, std::uint32_t max) const {
        const std::string text = Text(key);
        const auto v = Unsigned(text, max);
        if (!v)
            Fail(Where() + key + " " + Quoted(text) + " is not a number from 0 to " +
                 std::to_string(max));
        return *v;
    }

    // An optional port left empty reads as 0, meaning none; otherwise 0 is refused. For example,
    // Ope_Port "0" fails, while an empty Ope_Port_Sec gives 0.
    std::uint16_t Port(const char* key, bool optional) const {
        const std::string text = Text(key);
        if (optional && text.empty())
            return 0;
        const auto v = Unsigned(text, 65535);
        if (!v || *v == 0)
            Fail(Where() + key + " " + Quoted(text) + " is not a port number (1 to 65535)");
        return static_cast<std::uint16_t>(*v);
    }

    std::string Where() const { return "Operation " + std::to_string(number_) + ": "; }

private:
    pugi::xml_node node_;
    std::size_t number_;
};

std::string Checked_Address(const std::string& text, const std::string& where) {
    const auto octets = Parse_Four_Octets(text);
    if (!octets)
        Fail(where + Quoted(text) + " is not an IPv4 address of four decimal octets");
    // 0.0.0.0 would reach whatever listens on this computer, a broadcast or
    // multicast address every device that hears it: a file goes to one device.
    const std::uint8_t first = (*octets)[0];
    if (first == 0 || first >= 224)
        Fail(where + Quoted(text) + " is not the address of one device (" +
             (first == 0    ? "this computer"
              : first < 240 ? "multicast"
                            : "broadcast or reserved") +
             ")");
    return text;
}

Operation Read_Operation(pugi::xml_node node, std::size_t number, const std::string& device_ip) {
    const Operation_Reader r(node, number);
    Operation op;
    const std::string own_ip = r.Text("Ope_IP_Address");
    // An operation without its own address uses IP_Address_Dev, which Load_Job has already
    // checked.
    op.ip = own_ip.empty() ? device_ip : Checked_Address(own_ip, r.Where() + "Ope_IP_Address ");
    op.port = r.Port("Ope_Port", false);
    op.port_sec = r.Port("Ope_Port_Sec", true);
    op.start_address = r.Number("Ope_Start_Address", 0xFFFFFFFF);
    op.bank_type = static_cast<std::uint8_t>(r.Number("Ope_Bank_Type", 255));
    op.memory_type = static_cast<std::uint8_t>(r.Number("Ope_Memory_Type", 255));
    op.read_back = r.Flag("Ope_Read_Back");
    op.css.enabled = r.Flag("Ope_Write_CSS");
    // The CSS address and command are read only when CSS writing is on, so they may be absent
    // otherwise.
    if (op.css.enabled) {
        op.css.address = r.Number("Ope_Address_CSS", 0xFFFFFFFF);
        op.css.command = static_cast<std::uint8_t>(r.Number("Ope_Command_CSS", 255));
    }
    op.go_to_app_after = r.Flag("Ope_GoToApp_After");

    const std::string name = r.Text("Ope_FileName");
    if (name.empty())
        Fail(r.Where() + "Ope_FileName is empty");
    op.file = name;
    // A relative file name is resolved against the working directory.
    const std::string bytes =
        Read_Regular_File(op.file, boot::Max_File_Size, r.Where() + "the file");
    if (bytes.empty())
        Fail(r.Where() + "the file " + op.file.string() + " is empty");
    // The device would refuse a configuration image that fails its check, after
    // the firmware before it was written: refuse the job before anything is sent.
    if (op.bank_type == bank::Configuration_Bank_Type) {
        if (const auto check = bank::Check_Image(bytes); !check.image)
            Fail(r.Where() + op.file.string() + ": " + check.error);
    }
    op.data.assign(bytes.begin(), bytes.end());
    return op;
}

} // namespace

fs::path Default_Param_File() {
    return Program_Folder("") / Updater_Param_File;
}

Job Load_Job(const fs::path& param_file) {
    Job job;
    job.param_file = param_file;
    const std::string bytes = Read_Regular_File(param_file, Max_Param_File, "The parameter file");
    const Xml_File xml = Parse_Xml(bytes);
    if (!xml.Parsed())
        Fail("The parameter file " + param_file.string() + " does not parse: " + xml.error);
    const pugi::xml_node root = xml.doc.document_element();
    if (std::string_view(root.name()) != "Ethernet_Update")
        Fail("The parameter file " + param_file.string() + " has no Ethernet_Update element");

    job.title = std::string(Trim(Child_Text(root, "Title").text));
    const std::string ip(Trim(Child_Text(root, "IP_Address_Dev").text));
    const std::string where = "IP_Address_Dev ";
    // The device address is checked even when every operation names its own, so a job needs a
    // valid IP_Address_Dev.
    Checked_Address(ip, where);

    const std::string protection(Trim(Child_Text(root.child("Protections"), "Protection").text));
    const auto value = Unsigned(protection, 0xFFFFFFFF);
    if (!value)
        Fail("Protections/Protection " + Quoted(protection) + " is not a number");
    job.protection = *value;

    std::size_t number = 0;
    // Operations are numbered from 1 in document order for the messages. A missing Operations
    // element yields none, and the job is then refused below.
    for (pugi::xml_node node : root.child("Operations").children("Operation"))
        job.operations.push_back(Read_Operation(node, ++number, ip));
    if (job.operations.empty())
        Fail("The parameter file " + param_file.string() + " names no operation");
    return job;
}

} // namespace vantorel::updater

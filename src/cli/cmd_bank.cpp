// compile and dump-bank: the binary configuration image.
#include "cli/command.h"
#include "image/bank.h"
#include "image/bank_decode.h"
#include "image/image_check.h"
#include "image/left_out.h"
#include "util/file_io.h"
#include "util/json.h"

#include <iostream>
#include <sstream>
#include <vector>

namespace vantorel::cli {

namespace fs = std::filesystem;

namespace {

// Registers compile. It opens the workspace and the named configuration and compiles the bank. It
// writes the image with Save_Bank to the configuration's bank file, or atomically to the -o path.
// Then it prints the rule counts, the left-out rules and the notices.
void Setup_Compile(CLI::App& app, Context& ctx) {
    // Static because the parser binds options by reference and the callback runs after this
    // function returns; the storage must outlive the setup.
    static std::string config;
    static std::string output;
    CLI::App* cmd = app.add_subcommand("compile", "Compile a configuration into bank.bin");
    cmd->add_option("CONFIG", config, "Configuration name, or a folder path containing \"/\"")
        ->required();
    cmd->add_option("-o", output, "Output file (default: CONFIG/bin/bank.bin)");
    // ctx is captured by reference, so the Context must outlive command parsing.
    cmd->callback([&ctx] {
        ctx.Open();
        ctx.Open_Configuration(config);
        const Bank_Result bank = Compile_Bank(ctx.ws);
        fs::path file;
        // An empty -o selects the configuration's own bank file.
        if (output.empty()) {
            Save_Bank(ctx.ws, bank.image);
            file = Bank_File(ctx.ws);
        } else {
            file = output;
            Write_File_Atomic(file,
                              std::string_view(reinterpret_cast<const char*>(bank.image.data()),
                                               bank.image.size()));
        }
        // Prints the path actually written, the default one or the -o one.
        std::cout << file.string() << ": " << bank.accepted << " rules accepted, " << bank.skipped
                  << " skipped\n";
        std::cout << Left_Out_Lines(ctx.texts, bank.left_out);
        std::cout << Notice_Lines(ctx.texts, bank.rules);
        // Valid rules beyond the image's Item_Slots capacity are counted but not written.
        if (bank.over_table > 0)
            std::cout << bank.over_table << " valid rules left out: the image holds at most "
                      << bank::Item_Slots << " rules\n";
    });
}

// Upper-case hex with prefix: 255 gives "0xFF".
std::string Hex(std::uint32_t v) {
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << v;
    return s.str();
}

// The checksum line gives the computed value only when it differs from the stored one. Nonzero
// reserved bytes and unused slots are reported only as a count and the first offending position.
void Print_Text(const bank::Decoded_Bank& d, std::ostream& out) {
    for (const auto& [field, value] : d.general)
        out << field->name << ": " << value << '\n';
    out << "checksum: " << Hex(d.stored_checksum)
        << (d.stored_checksum == d.computed_checksum
                ? " (ok)"
                : " (wrong, computed " + Hex(d.computed_checksum) + ")")
        << '\n';
    if (!d.nonzero_reserved.empty())
        out << "reserved bytes not zero: " << d.nonzero_reserved.size() << ", first at "
            << Hex(static_cast<std::uint32_t>(d.nonzero_reserved.front())) << '\n';
    for (std::size_t k = 0; k < d.rules.size(); ++k) {
        const bank::Decoded_Rule& r = d.rules[k];
        out << "slot " << k << ": " << bank::Rule_Text(r) << '\n';
    }
    if (!d.nonzero_unused_slots.empty())
        out << "unused slots not zero: " << d.nonzero_unused_slots.size() << ", first "
            << d.nonzero_unused_slots.front() << '\n';
}

// Builds JSON by hand. Fields marked octets are quoted with Json_String, and other values are
// written unquoted.
void Print_Json(const bank::Decoded_Bank& d, std::ostream& out) {
    out << "{\n  \"general\": {";
    // The separator is a newline before the first entry and comma-newline after, so no trailing
    // comma is left.
    const char* sep = "\n";
    for (const auto& [field, value] : d.general) {
        out << sep << "    " << Json_String(field->name) << ": "
            << (field->octets ? Json_String(value) : value);
        sep = ",\n";
    }
    out << "\n  },\n  \"checksum\": " << d.stored_checksum
        << ",\n  \"checksum_computed\": " << d.computed_checksum
        << ",\n  \"checksum_ok\": " << (d.stored_checksum == d.computed_checksum ? "true" : "false")
        << ",\n  \"reserved_zero\": " << (d.nonzero_reserved.empty() ? "true" : "false")
        << ",\n  \"unused_slots_zero\": " << (d.nonzero_unused_slots.empty() ? "true" : "false")
        << ",\n  \"rules\": [";
    sep = "\n";
    for (std::size_t k = 0; k < d.rules.size(); ++k) {
        const bank::Decoded_Rule& r = d.rules[k];
        out << sep << "    {\"slot\": " << k << ", \"sentence\": " << r.sentence
            << ", \"id\": " << Json_String(r.sentence_id) << ", \"field_index\": " << r.field
            << ", \"field\": " << Json_String(r.field_text) << ", \"channel\": " << r.channel
            << ", \"channel_name\": " << Json_String(r.channel_name)
            << ", \"post_operation\": " << r.post_op
            << ", \"post_operation_text\": " << Json_String(r.post_op_text)
            << ", \"swap_bytes\": " << ((r.swaps & bank::Swap_Bytes) ? "true" : "false")
            << ", \"swap_words\": " << ((r.swaps & bank::Swap_Words) ? "true" : "false")
            << ", \"index\": " << r.index << ", \"position\": " << r.position << "}";
        sep = ",\n";
    }
    // With no rules the array closes at once as [].
    out << (d.rules.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

// The Context is not needed; the command reads only the given file.
void Setup_Dump_Bank(CLI::App& app, Context&) {
    static std::string file;
    static bool json = false;
    CLI::App* cmd =
        app.add_subcommand("dump-bank", "Decode a bank.bin image and verify its checksum");
    cmd->add_option("FILE", file, "Image file")->required();
    cmd->add_flag("--json", json, "Print the image as JSON");
    cmd->callback([] {
        const std::string bytes = Read_File_Bytes(file);
        // The check runs on every input, but decoding happens only for the exact Image_Size,
        // because Decode_Bank gets a pointer without a length.
        const bank::Image_Check check = bank::Check_Image(bytes);
        // An image of the right size is shown even when it fails the check,
        // so that the fault can be seen.
        if (bytes.size() == bank::Image_Size) {
            const bank::Decoded_Bank d =
                bank::Decode_Bank(reinterpret_cast<const std::uint8_t*>(bytes.data()));
            if (json)
                Print_Json(d, std::cout);
            else
                Print_Text(d, std::cout);
        }
        // Thrown after printing, so a damaged image is still shown before the command fails.
        if (!check.image)
            throw Failure(file + ": " + check.error);
    });
}

// One Registrar per subcommand, each handed its setup function.
const Registrar compile_cmd{Setup_Compile};
const Registrar dump_bank_cmd{Setup_Dump_Bank};

} // namespace

} // namespace vantorel::cli

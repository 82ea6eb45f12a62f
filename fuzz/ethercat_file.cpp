// EtherCAT_Slave.xml as the window loads it, and the ESI device description
// made from it and ParGen.xml. The input is split at its first zero byte into
// ParGen.xml and EtherCAT_Slave.xml; an empty part stands for a missing file.
// Any pair must load or be refused with a File_Error, and the description
// must always be plain ASCII XML that parses.
#include "ethercat/ethercat_file.h"

#include "ethercat/esi_sources.h"
#include "ethercat/esi_writer.h"
#include "fuzz_support.h"
#include "util/error.h"
#include "util/xml.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel;
    static TEtherCAT_Tables tables = Make_EtherCAT_Tables(fuzz::English_Texts());
    const Workspace& ws = fuzz::Configuration().ws();
    const auto [pargen, ethercat] = fuzz::Split_At_Zero(fuzz::As_Text(data, size));
    fuzz::Fuzz_Configuration::Put(ws.File_ParGen, pargen);
    fuzz::Fuzz_Configuration::Put(ws.File_EtherCAT, ethercat);
    try {
        Load_EtherCAT_Tables(ws.File_EtherCAT, tables);
    } catch (const File_Error&) {
    }
    TESI_Data esi;
    try {
        esi = Load_ESI_Sources(ws);
    } catch (const File_Error&) {
        return 0;
    }
    const std::string lines = ESI_Lines(esi);
    if (std::any_of(lines.begin(), lines.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) ||
        !Parse_Xml(lines).Parsed())
        __builtin_trap();
    return 0;
}

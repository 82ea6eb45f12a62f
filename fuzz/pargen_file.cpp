// ParGen.xml is edited by hand and read by the settings window, the access
// windows, the image compiler and the ESI generator: any file must load or be
// refused with a File_Error, check without a crash, and save to a file that
// loads back to what was saved.
#include "comm/pargen.h"
#include "comm/pargen_check.h"
#include "fuzz_support.h"
#include "nmea/access_file.h"
#include "util/error.h"
#include "util/file_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel;
    const fuzz::Fuzz_Configuration& conf = fuzz::Configuration();
    const std::filesystem::path& file = conf.ws().File_ParGen;
    fuzz::Fuzz_Configuration::Put(file, fuzz::As_Text(data, size));
    TParGen_Settings s;
    try {
        s = Load_ParGen(file);
        (void)Read_Channel_Mask(file);
    } catch (const File_Error&) {
        return 0;
    }
    (void)Controllo_Dati(s, fuzz::English_Texts());
    Save_ParGen(s, file);
    const std::string saved = Read_File_Bytes(file);
    Save_ParGen(Load_ParGen(file), file);
    if (Read_File_Bytes(file) != saved)
        __builtin_trap();
    return 0;
}

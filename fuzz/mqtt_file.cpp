// MQTT_Set_Topic.xml: any file must load or be refused with a File_Error,
// check without a crash under this build's columns and under all columns
// (the input's length picks), and save to a file that loads back to itself.
#include "fuzz_support.h"
#include "mqtt/mqtt_topic_check.h"
#include "mqtt/mqtt_topic_file.h"
#include "util/error.h"
#include "util/file_io.h"

#include <algorithm>

namespace {

vantorel::MQTT_Visibility All_Columns() {
    vantorel::MQTT_Visibility all = vantorel::Build_MQTT_Visibility();
    std::fill(all.Pub.begin(), all.Pub.end(), true);
    std::fill(all.Sub.begin(), all.Sub.end(), true);
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel;
    static TMQTT_Topics built = Make_MQTT_Topics(fuzz::English_Texts());
    static TMQTT_Topics every = Make_MQTT_Topics(fuzz::English_Texts(), All_Columns());
    TMQTT_Topics& topics = size % 2 == 0 ? built : every;
    const std::filesystem::path file = fuzz::Configuration().ws().File_MQTT_Topic;
    fuzz::Fuzz_Configuration::Put(file, fuzz::As_Text(data, size));
    try {
        Load_MQTT_Topics(file, topics);
    } catch (const File_Error&) {
        return 0;
    }
    (void)Check_MQTT_Topics(topics, fuzz::English_Texts());
    Save_MQTT_Topics(file, topics);
    const std::string saved = Read_File_Bytes(file);
    Load_MQTT_Topics(file, topics);
    Save_MQTT_Topics(file, topics);
    if (Read_File_Bytes(file) != saved)
        __builtin_trap();
    return 0;
}

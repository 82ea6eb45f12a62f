// The settings file is read at every start: any bytes must give a workspace.
#include "app/settings_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vantorel::Setting_Values v =
        vantorel::Parse_Setting(std::string_view(reinterpret_cast<const char*>(data), size));
    // Whatever was read must survive a write and a read unchanged.
    vantorel::Workspace ws;
    ws.Conf_Name = v.Conf_Name;
    ws.Last_IP = v.Last_IP;
    ws.Lang_Name = v.Lang_Name;
    ws.Enable_Internet = v.Enable_Internet;
    const vantorel::Setting_Values back = vantorel::Parse_Setting(vantorel::Setting_Document(ws));
    if (back.Last_IP != v.Last_IP || back.Lang_Name != v.Lang_Name ||
        back.Enable_Internet != v.Enable_Internet)
        __builtin_trap();
    return 0;
}

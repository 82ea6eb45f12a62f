/*
 * Serves the open-configuration window. It lists the configuration folders under the projects
 * folder, finds a name in that list without regard to case, picks the entry to preselect, and
 * makes a chosen name the Workspace's open configuration. Selections are list indices, with -1
 * meaning none.
 */
#include "app/open_conf.h"

#include "util/ascii.h"

#include <algorithm>
#include <system_error>

namespace vantorel {

namespace fs = std::filesystem;

std::vector<std::string> Load_Existing_Configuration(const fs::path& projects_dir) {
    std::vector<std::string> sl;
    std::error_code ec;
    // Only folders count, and a missing projects folder gives an empty list.
    for (const auto& entry : fs::directory_iterator(projects_dir, ec)) {
        std::error_code type_ec;
        if (entry.is_directory(type_ec))
            sl.push_back(entry.path().filename().string());
    }
    // Alphabetical without regard to ASCII case; names that differ only in
    // case keep a fixed order.
    std::sort(sl.begin(), sl.end(), [](const std::string& a, const std::string& b) {
        const std::string upper_a = Upper_Case(a), upper_b = Upper_Case(b);
        // "Beta" and "beta" tie once upper-cased, so the plain comparison breaks the tie and puts
        // "Beta" first.
        return upper_a != upper_b ? upper_a < upper_b : a < b;
    });
    return sl;
}

int Search_Open_Conf(const std::vector<std::string>& sl, const std::string& snc) {
    for (std::size_t i = 0; i < sl.size(); ++i) {
        // The first match wins, so among names equal but for case the one sorted first is chosen.
        if (Same_Text_No_Case(sl[i], snc))
            return static_cast<int>(i);
    }
    return -1;
}

int Preselect_Conf(const std::vector<std::string>& sl, const Workspace& ws) {
    // With no configuration open the empty name matches no folder name, so the first entry is
    // preselected.
    const std::string open_name =
        ws.Is_Conf_Open() ? ws.Conf_Dir.lexically_relative(ws.Projects_Dir).string() : "";
    const int found = Search_Open_Conf(sl, open_name);
    if (found >= 0)
        return found;
    return sl.empty() ? -1 : 0;
}

void Open_Configuration(Workspace& ws, const std::string& name) {
    // An empty name closes the configuration. Set_Files runs only after both fields are set, so it
    // sees the new Conf_Dir.
    if (name.empty()) {
        ws.Conf_Name.clear();
        ws.Conf_Dir.clear();
    } else {
        ws.Conf_Name = name;
        ws.Conf_Dir = ws.Projects_Dir / name;
    }
    Set_Files(ws);
}

} // namespace vantorel

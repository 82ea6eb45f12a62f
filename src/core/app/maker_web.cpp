/*
 * Builds the program's web addresses from one host. Maker_Url picks either the environment
 * override or the built-in default, and each other function appends a path and query from build
 * constants to it.
 */
#include "app/maker_web.h"

#include "app/build_constants.h"

#include <cstdlib>

namespace vantorel {

std::string Maker_Url() {
    const char* from_env = std::getenv("VANTOREL_MAKER_URL");
    std::string url =
        from_env != nullptr && *from_env != '\0' ? from_env : VANTOREL_MAKER_URL_DEFAULT;
    // Strips every trailing slash, so a host given as "host//" becomes "host" and appending a path
    // does not produce a doubled slash.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

std::string Version_Query_Url() {
    return Maker_Url() + std::string(build::Version_Path) +
           "?nomesw=" + std::string(build::SW_Code);
}

std::string Download_Page_Url() {
    return Maker_Url() + std::string(build::Download_Path) + std::string(build::Download_Fragment);
}

std::string Home_Page_Url() {
    return Maker_Url() + std::string(build::Home_Path) + "?frompg=" + std::string(build::SW_Code);
}

} // namespace vantorel

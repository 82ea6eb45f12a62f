#pragma once

#include <string>

namespace vantorel {

// The maker's web host, without a trailing "/": VANTOREL_MAKER_URL when set and
// not empty, else the address the program was built with.
std::string Maker_Url();

// The version query of this software.
std::string Version_Query_Url();
// The download page, opened when a newer version is found.
std::string Download_Page_Url();
// The maker's home page.
std::string Home_Page_Url();

} // namespace vantorel

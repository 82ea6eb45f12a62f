#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// One HTTP GET. The body of a successful reply; empty on any failure
// (no connection, refused, time-out, error status).
class Http_Get {
public:
    virtual ~Http_Get() = default;
    virtual std::string Get(const std::string& url) = 0;
};

// "VER. 1.118" -> 1118: the digit before the point and the three after it,
// taken after the first blank. -1 when the text is not of that form.
int Conv_Version(std::string_view ver_str);

// Whether the version service's reply names a version above the built one.
bool Is_Newer_Version(std::string_view reply);

// Asks the maker's version service; false on any failure. Blocks until the
// reply or the failure.
bool Check_Version(Http_Get& http);

} // namespace vantorel

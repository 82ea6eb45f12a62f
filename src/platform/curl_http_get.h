#pragma once

#include "app/version_check.h"

#include <chrono>
#include <stop_token>

namespace vantorel {

// HTTP/1.0 GET through libcurl with the headers the maker's version service
// expects. Follows no redirects and keeps no cookies. A stop requested on
// stop ends a running request within about a second, as a failure.
class Curl_Http_Get : public Http_Get {
public:
    explicit Curl_Http_Get(std::chrono::milliseconds timeout = std::chrono::seconds(10),
                           std::stop_token stop = {});
    std::string Get(const std::string& url) override;

    static constexpr const char* User_Agent = "Mozilla/3.0 (compatible; Indy Library)";
    static constexpr const char* Accept =
        "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

private:
    std::chrono::milliseconds timeout_;
    std::stop_token stop_;
};

} // namespace vantorel

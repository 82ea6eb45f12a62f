// The version service's reply comes from the network: any bytes must give an
// answer, and a version read from it must be one the form allows.
#include "app/version_check.h"
#include "fuzz_support.h"

namespace {

class Reply : public vantorel::Http_Get {
public:
    explicit Reply(std::string_view body) : body_(body) {}
    std::string Get(const std::string&) override { return body_; }

private:
    std::string body_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply = vantorel::fuzz::As_Text(data, size);
    Reply http(reply);
    (void)vantorel::Check_Version(http);
    const int version = vantorel::Conv_Version(reply);
    if (version < -1 || version > 9999)
        __builtin_trap();
    return 0;
}

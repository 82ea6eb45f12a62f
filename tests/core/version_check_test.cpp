/*
 * Tests how version replies are read and how the maker's web addresses are built. Conv_Version
 * turns a "VER. d.ddd" text into an integer. Is_Newer_Version compares a whole reply with the
 * built version. Check_Version asks an Http_Get for the version query address and judges the
 * reply. The addresses come from VANTOREL_MAKER_URL when it is set and not empty, so the address
 * tests set it through Maker_Url_Env, which puts the earlier value back when it goes out of scope.
 */
#include "app/maker_web.h"
#include "app/version_check.h"
#include "case_name.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace vantorel {
namespace {

// One text and the integer Conv_Version must give for it, with -1 meaning refused.
struct Conv_Case {
    const char* text;
    int value;
};

class Conv_Version_Cases : public ::testing::TestWithParam<Conv_Case> {};

TEST_P(Conv_Version_Cases, Reads) {
    EXPECT_EQ(Conv_Version(GetParam().text), GetParam().value);
}

// The cases show the rule: three digits after the point are read, fewer give -1, and a fourth is
// ignored, so "VER. 1.1189" reads 1118. Blanks before and after the number are allowed.
INSTANTIATE_TEST_SUITE_P(
    , Conv_Version_Cases,
    ::testing::Values(Conv_Case{"1.117", 1117}, Conv_Case{"VER. 1.118", 1118},
                      Conv_Case{"VER.  2.005 ", 2005}, Conv_Case{"VER. 1.1189", 1118},
                      Conv_Case{"VER. 2", -1}, Conv_Case{"VER. 1.11", -1}, Conv_Case{"", -1},
                      Conv_Case{"VER. a.bcd", -1},
                      // The integer reading alone would take these as hex.
                      Conv_Case{"VER. $.FFF", -1}, Conv_Case{"VER. 0.x12", -1}),
    [](const auto& info) { return test::Case_Name(info.index, info.param.text); });

struct Reply_Case {
    const char* reply;
    bool newer;
};

class Version_Replies : public ::testing::TestWithParam<Reply_Case> {};

TEST_P(Version_Replies, NewerOnlyAboveTheBuiltVersion) {
    EXPECT_EQ(Is_Newer_Version(GetParam().reply), GetParam().newer) << GetParam().reply;
}

// These cases put the built version at 1.117: 1.118 and 2.000 are newer, and 1.117 and below are
// not. The prefix is taken in either letter case, and blanks and line ends around the reply are
// skipped. The replies that do not read as a version are not newer.
INSTANTIATE_TEST_SUITE_P(
    , Version_Replies,
    ::testing::Values(Reply_Case{"VER. 1.118", true}, Reply_Case{"ver. 1.118", true},
                      Reply_Case{" \r\nVER. 1.118\r\n", true}, Reply_Case{"VER. 2.000", true},
                      Reply_Case{"VER. 1.117", false}, Reply_Case{"VER. 1.050", false},
                      Reply_Case{"VER. 0.000", false}, Reply_Case{" ver. 0.000\n", false},
                      Reply_Case{"", false}, Reply_Case{"VER. 2", false},
                      Reply_Case{"<html>Not found</html>", false}, Reply_Case{"no digits", false}),
    [](const auto& info) { return test::Case_Name(info.index, info.param.reply); });

// Sets VANTOREL_MAKER_URL for one test and puts the old value back.
class Maker_Url_Env {
public:
    // The old value is copied before the change so the destructor can put it back; a null value
    // unsets the variable.
    explicit Maker_Url_Env(const char* value) {
        if (const char* old = std::getenv(Name))
            old_ = old;
        if (value != nullptr)
            setenv(Name, value, 1);
        else
            unsetenv(Name);
    }
    // Puts back the value seen at construction, or unsets the variable if there was none, so later
    // tests see the environment as before.
    ~Maker_Url_Env() {
        if (old_)
            setenv(Name, old_->c_str(), 1);
        else
            unsetenv(Name);
    }

private:
    static constexpr const char* Name = "VANTOREL_MAKER_URL";
    std::optional<std::string> old_;
};

// The trailing slash of the environment value is dropped, and each page is that host followed by
// its own fixed path.
TEST(Maker_Web, PagesOnTheHostFromTheEnvironment) {
    Maker_Url_Env env("http://127.0.0.1:8080/");
    EXPECT_EQ(Maker_Url(), "http://127.0.0.1:8080");
    EXPECT_EQ(Version_Query_Url(),
              "http://127.0.0.1:8080/home/download/GetversionSW.asp?nomesw=SW40352");
    EXPECT_EQ(Download_Page_Url(), "http://127.0.0.1:8080/Home/download/download.asp#HD40352");
    EXPECT_EQ(Home_Page_Url(), "http://127.0.0.1:8080/HOME/default.asp?frompg=SW40352");
}

// The build-time address is read with the variable unset and then compared with what an empty
// value gives. It must start with http and have no trailing slash, like an address taken from the
// environment.
TEST(Maker_Web, EmptyEnvironmentMeansTheBuildSetting) {
    std::string built;
    {
        Maker_Url_Env env(nullptr);
        built = Maker_Url();
    }
    // rfind at position 0 can only match at the start, so this checks a prefix.
    EXPECT_NE(built.rfind("http", 0), std::string::npos);
    EXPECT_NE(built.back(), '/');
    Maker_Url_Env env("");
    EXPECT_EQ(Maker_Url(), built);
}

// Answers every request with one fixed reply and records each address asked for.
class Scripted_Http : public Http_Get {
public:
    explicit Scripted_Http(std::string reply) : reply_(std::move(reply)) {}
    std::string Get(const std::string& url) override {
        urls.push_back(url);
        return reply_;
    }
    std::vector<std::string> urls;

private:
    std::string reply_;
};

// Scripted_Http never connects, so the host is only text here. Exactly one Get must go to the
// version query address, and an empty reply must not count as newer.
TEST(Check_Version, AsksTheVersionServiceOnce) {
    Maker_Url_Env env("http://127.0.0.1:9");
    Scripted_Http newer("VER. 1.118");
    EXPECT_TRUE(Check_Version(newer));
    EXPECT_EQ(newer.urls, std::vector<std::string>{
                              "http://127.0.0.1:9/home/download/GetversionSW.asp?nomesw=SW40352"});
    Scripted_Http failed("");
    EXPECT_FALSE(Check_Version(failed));
}

} // namespace
} // namespace vantorel

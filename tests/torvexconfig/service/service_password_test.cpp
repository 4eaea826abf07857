// The service password as the settings hold it: only an argon2id hash, the
// factory one by default, and an answer compared exactly.
#include "torvexconfig/service/service_password.h"
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

using torvex::ServicePassword;

namespace {

// An answer checked against the default hash, and whether it must be accepted.
struct AnswerCase {
    const char* name;
    const char* answer;
    bool accepted;
};
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

// Variants of the factory password 73062: a blank on either side, empty, one digit short or long,
// and one digit changed. Only the exact answer passes, so matches neither trims nor compares
// prefixes.
const AnswerCase kAnswers[] = {
    {"Exact", "73062", true},          {"TrailingBlank", "73062 ", false},
    {"LeadingBlank", " 73062", false}, {"Empty", "", false},
    {"Shorter", "7306", false},        {"Longer", "730621", false},
    {"OtherDigits", "73063", false},
};

struct DefaultHashAnswers : ::testing::TestWithParam<AnswerCase> {};

TEST_P(DefaultHashAnswers, OnlyTheExactPasswordMatches) {
    const AnswerCase& c = GetParam();
    EXPECT_EQ(ServicePassword::matches(ServicePassword::kDefaultHash, c.answer), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Service, DefaultHashAnswers, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// Each test gets a fresh directory from mkdtemp, which fills in XXXXXX in place (hence the mutable
// string), and the directory is removed afterwards. store writes a hash into the settings file
// there, and stored reads it back through storedHash.
struct SettingsFile : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "torvex-password-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void store(const std::string& hash) {
        platform::IniFile ini((dir / ServicePassword::kFileName).string());
        ASSERT_TRUE(ini.writeString(ServicePassword::kSection, ServicePassword::kKey, hash));
    }
    std::string stored() const { return ServicePassword::storedHash(dir.string()); }
};

// A missing setting and a blank one both fall back to kDefaultHash. The default must be an
// argon2id string that does not contain the password in clear.
TEST_F(SettingsFile, WithoutTheSettingTheFactoryHashHoldsAndNoClearText) {
    EXPECT_EQ(stored(), ServicePassword::kDefaultHash);
    store("   ");
    EXPECT_EQ(stored(), ServicePassword::kDefaultHash);
    EXPECT_EQ(std::string(ServicePassword::kDefaultHash).find("73062"), std::string::npos);
    EXPECT_EQ(std::string(ServicePassword::kDefaultHash).rfind("$argon2id$", 0), 0U);
}

// Once stored, a hash from makeHash accepts only its own exact answer, and the factory password
// stops working.
TEST_F(SettingsFile, AStoredHashReplacesTheFactoryPassword) {
    const std::string hash = ServicePassword::makeHash("bench 7");
    ASSERT_EQ(hash.rfind("$argon2id$", 0), 0U);
    store(hash);
    EXPECT_TRUE(ServicePassword::matches(stored(), "bench 7"));
    EXPECT_FALSE(ServicePassword::matches(stored(), "73062"));
    EXPECT_FALSE(ServicePassword::matches(stored(), "bench 7 "));
}

// Plain text, a malformed argon2id string, a truncated default and a default with junk appended
// must each reject both the password and their own text.
TEST_F(SettingsFile, ABrokenHashMatchesNothing) {
    for (const std::string& broken :
         {std::string("73062"), std::string("$argon2id$v=19$m=65536,t=2,p=1$garbage"),
          std::string(ServicePassword::kDefaultHash).substr(0, 40),
          std::string(ServicePassword::kDefaultHash) + std::string(200, 'x')}) {
        store(broken);
        EXPECT_FALSE(ServicePassword::matches(stored(), "73062")) << broken;
        EXPECT_FALSE(ServicePassword::matches(stored(), broken)) << broken;
    }
}

}  // namespace

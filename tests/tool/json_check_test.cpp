// The JSON well-formedness check that stands in for a JSON parser where no
// Python runs.
#include <gtest/gtest.h>

#include "tool/json_check.h"

namespace kanafix::testing {
namespace {

TEST(JsonWellFormed, AcceptsDocumentsAndRejectsBrokenOnes) {
    const char* const good[] = {
        "{}", " [ ] \n", "{\"a\": [1, -0.5, 2e10, true, false, null], \"b\": {\"c\": \"\\\"\\\\\\/\\u00e9\"}}",
        "\"C:\\\\Fonts\\\\a.otf\"", "{\"path\": \"\xE3\x81\x82\"}\n",
    };
    for (const char* text : good) {
        EXPECT_TRUE(JsonWellFormed(text)) << text;
    }
    const char* const bad[] = {
        "",         "{",          "{\"a\" 1}",       "{\"a\": 1,}",  "[1 2]",  "\"C:\\Fonts\"",  // a lone backslash
        "\"a\nb\"", "01",         "1.",              "tru",          "{} {}",  "{'a': 1}",
        "\"\\u12\"", "[1, -]",    "{\"a\": nul}",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(JsonWellFormed(text)) << text;
    }
}

}  // namespace
}  // namespace kanafix::testing

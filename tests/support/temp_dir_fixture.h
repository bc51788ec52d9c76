// A test with the system's own platform and a temporary folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system_platform.h"
#include "support/temp_dir.h"

namespace kanafix::testing {

inline std::vector<uint8_t> TextBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

class TempDirTest : public ::testing::Test {
protected:
    platform::SystemFiles sys_;
    TempDir dir_;
};

}  // namespace kanafix::testing

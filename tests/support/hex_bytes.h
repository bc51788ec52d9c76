// Bytes written as hexadecimal text, as published test vectors give them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kanafix::testing {

inline std::vector<uint8_t> Hex(std::string_view hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

}  // namespace kanafix::testing

// The closing message of a run, shared by the wizard and kanafix-tool.
#include <gtest/gtest.h>

#include "run/closing_message.h"

namespace kanafix::run {
namespace {

TEST(ClosingMessage, ChosenByStatusWithItsName) {
    const std::string font = "/usr/share/fonts/N-QRZabc.otf";
    const std::string revision = "/opt/kanafix/host/N-QRZabc.bin";
    struct Case {
        int status;
        int id;
        std::string argument;
    };
    const Case cases[] = {
        {0, 105, ""},   {1, 114, font}, {2, 115, font}, {8, 115, font},
        {7, 113, "N-QRZabc.bin"}, {6, 106, ""}, {9, 115, font}, {3, 106, ""},
    };
    for (const Case& c : cases) {
        const ClosingMessage message = ChooseClosingMessage(c.status, font, revision);
        EXPECT_EQ(message.stringId, c.id) << "status " << c.status;
        EXPECT_EQ(message.argument, c.argument) << "status " << c.status;
    }
}

TEST(ClosingMessage, RevisionFileNameIsCutAtTheLastSeparatorOnly) {
#ifdef _WIN32
    // Both slashes separate folders on Windows.
    EXPECT_EQ(ChooseClosingMessage(7, "", "C:\\host/N-QRZa\\b.bin").argument, "b.bin");
#else
    // On Linux a backslash is an ordinary character of a file name.
    EXPECT_EQ(ChooseClosingMessage(7, "", "/host/N-QRZa\\b.bin").argument, "N-QRZa\\b.bin");
#endif
    EXPECT_EQ(ChooseClosingMessage(7, "", "N-QRZa.bin").argument, "N-QRZa.bin");
}

}  // namespace
}  // namespace kanafix::run

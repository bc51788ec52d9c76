// kanafix-tool probe REVISION
//
// Reports the target font name and version limit of a revision file, as the
// catalogue reads them, after checking that the whole file can be read the
// way the engine reads it. Anything else gets one line of explanation and
// exit code 1.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "revise/revision_file.h"
#include "tool/commands.h"
#include "tool/single_path_arguments.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

constexpr char kUsage[] = "usage: kanafix-tool probe REVISION\n";

int Fail(const std::string& path, const char* reason) {
    std::fprintf(stderr, "kanafix-tool: probe: '%s': %s\n", path.c_str(), reason);
    return 1;
}

// Why the header probe refused the file.
const char* ProbeFailure(const std::string& path) {
    std::vector<uint8_t> bytes;
    switch (platform::Sys().ReadWholeFile(path, bytes, 0x7FFFFFFF)) {
        case platform::FileStatus::Ok:
            break;
        case platform::FileStatus::TooLarge:
            return "too large to be a revision file";
        default:
            return "cannot be read";
    }
    if (bytes.size() < revise::kRevisionHeaderSize) {
        return "not a revision file (shorter than the 53-byte header)";
    }
    return "not a revision file (it does not start with \"KRVX\")";
}

}  // namespace

int RunProbe(const Arguments& args) {
    SinglePathArguments parsed;
    if (!ParseSinglePathArguments(args, "probe", {}, kUsage, parsed)) {
        return 2;
    }
    const std::string& path = parsed.path;

    char name[revise::kFontNameSize + 1] = {};
    uint32_t limit = 0;
    revise::RevisionFile header;
    if (!header.ProbeHeader(path, name, limit)) {
        return Fail(path, ProbeFailure(path));
    }
    revise::RevisionFile whole;
    if (!whole.Read(path)) {
        return Fail(path, "its table records or patch blocks run past the end of the file");
    }

    const auto* nameBytes = reinterpret_cast<const uint8_t*>(name);
    const size_t nameLength = std::find(name, name + revise::kFontNameSize, '\0') - name;
    std::printf("font name      %s\n", PrintableText({nameBytes, nameLength}).c_str());
    std::printf("version limit  %s\n", FixedWithHex(limit).c_str());
    std::printf("tables         %u\n", whole.tableCount);
    std::printf("new font size  %u bytes\n", whole.newFontLength);
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "kanafix-tool: probe: cannot write the report\n");
        return 1;
    }
    return 0;
}

}  // namespace kanafix::tool

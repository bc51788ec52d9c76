// The file moves Windows makes when the machine restarts, as a delayed move
// (MoveFileExW with MOVEFILE_DELAY_UNTIL_REBOOT) queued them.
#pragma once

#include <string>
#include <vector>

namespace kanafix::platform::win32 {

struct PendingMove {
    std::string source;       // our path form ("C:\fonts\a.otf")
    std::string destination;  // empty for a deletion
};

// The queued moves in order; empty when there are none or the list cannot
// be read.
std::vector<PendingMove> PendingMoves();

// Parses the list as the system keeps it: UTF-16 texts, each ending with a
// NUL, in pairs (source, destination); an NT path prefix ("\??\") and the
// destination's "replace" mark ('!') are taken off. An unpaired last text
// is left out.
std::vector<PendingMove> ParsePendingMoves(const std::wstring& list);

}  // namespace kanafix::platform::win32

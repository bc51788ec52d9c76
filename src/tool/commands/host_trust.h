// What the tool says about the host folder's signed manifest: why a folder
// is refused, why a revision file of a signed folder was left out, and the
// one notice that a folder without a manifest is not verified.
#pragma once

#include <string>
#include <vector>

#include "catalog/revision_catalog.h"
#include "manifest/host_check.h"
#include "tool/console.h"

namespace kanafix::tool {

// A revision file of a signed folder that is not there as its manifest
// lists it: `kind` is "missing", "unreadable", "not-as-listed" or
// "not-listed", `reason` the clause the error line gives.
struct HostProblem {
    std::string path;
    std::string kind;
    std::string reason;
};
// The problems of the catalogue's host folder, each file once; empty for a
// folder without a manifest or a refused one.
std::vector<HostProblem> HostFolderProblems(const catalog::RevisionCatalog& catalogue, const Console& console);

class JsonReport;

// Why the folder was refused, as one clause naming the key the manifest
// names (when it could be read).
std::string HostRefusalText(const Console& console, const manifest::HostTrust& trust);
// Why a revision file was left out, as one clause.
const char* FileVerdictText(const Console& console, manifest::FileVerdict verdict);

// When the catalogue's host folder was refused: its error line, and true.
bool ReportRefusedHost(const catalog::RevisionCatalog& catalogue, const char* command, Console& console);
// The revision files of a signed folder that were left out, one error line
// each, and the warning that its files are not verified, for a folder
// without a manifest or one signed with the public test key (given even
// with --quiet).
void ReportHostTrust(const catalog::RevisionCatalog& catalogue, const char* command, Console& console);
// For a folder signed with the public test key, the warning that it is not
// verified, naming the key; nothing otherwise.
void ReportTestKey(const manifest::HostTrust& trust, const std::string& folder, const char* command,
                   Console& console);
// The JSON report's `verified`, `testKey` and `signer` (when there is one).
void FillSigner(const manifest::HostTrust& trust, JsonReport* json);

}  // namespace kanafix::tool

// kanafix-tool verify [--host DIR]
//
// Checks a host folder offline, as the catalogue does before it takes a
// revision file: the manifest and its signature against the keys this build
// trusts, then each revision file against the manifest. Prints who signed
// the folder, its release and expiry, and a line per revision file; touches
// no font. Exits 0 when the folder is signed and every listed file is there
// as listed, 22 when the folder is refused (or has no manifest, has expired,
// or is older than the release this machine applied), 23 when a revision
// file is not as the manifest lists it.
#include <optional>
#include <ostream>
#include <string>

#include "catalog/revision_catalog.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "tool/commands/commands.h"
#include "tool/commands/host_trust.h"
#include "tool/report/file_problem.h"
#include "tool/report/json_report.h"
#include "tool/report/passed_over.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

constexpr char kCommand[] = "verify";

// Adds a revision file's verdict to the JSON report, if there is one.
void AddToReport(Console& console, const std::string& path, const char* status, const std::string& reason) {
    if (console.json == nullptr) {
        return;
    }
    JsonRevisionFile& file = console.json->revisionFiles.emplace_back();
    file.path = path;
    file.status = status;
    if (!reason.empty()) {
        file.reason = reason;
    }
}

// Releases the process-wide catalogue when the command ends.
struct CatalogueRelease {
    ~CatalogueRelease() { catalog::RevisionCatalog::Release(); }
};

}  // namespace

ExitCode RunVerify(const ParsedArguments& args, Console& console) {
    const CommandSpec& command = CommandNamed(kCommand);
    const std::optional<std::string> host = args.Value("host");
    if (host && host->empty()) {
        return UsageError(command, console, console.Text(ToolText::HostNeedsFolder));
    }
    if (!args.operands.empty()) {
        return UsageError(command, console, console.Text(ToolText::GiveOneHostFolder));
    }
    // A folder that is not there is a wrong argument, as in search and revise.
    if (host && !platform::Files().FolderDevice(*host)) {
        return UsageError(command, console, "'" + PrintableText(*host) + "': " + ReadProblem(console, *host));
    }
    const CatalogueRelease release;
    const catalog::RevisionCatalog& catalogue =
        host ? catalog::RevisionCatalog::InstanceForHost(*host) : catalog::RevisionCatalog::Instance();
    const manifest::HostTrust& trust = catalogue.HostReport().trust;
    // The release and expiry of a signature that held, also when they are
    // why the folder is refused.
    if (console.json != nullptr && trust.release != 0) {
        console.json->release = JsonRelease{trust.release, manifest::DateText(trust.expires), trust.appliedRelease};
    }
    if (ReportRefusedHost(catalogue, kCommand, console)) {
        return ExitCode::HostRefused;
    }
    FillSigner(trust, console.json);
    if (console.json != nullptr) {
        console.json->hostProblems.emplace();
        for (const HostProblem& problem : HostFolderProblems(catalogue, console)) {
            console.json->hostProblems->push_back({problem.path, problem.kind, problem.reason});
        }
    }
    if (trust.status == manifest::HostStatus::Unsigned) {
        PrintError(console, kCommand,
                   Format(console.Text(ToolText::HostNotSigned), PrintableText(catalogue.HostFolder()).c_str(),
                          manifest::kManifestFileName));
        return ExitCode::HostRefused;
    }

    std::ostream& out = console.out;
    // Who signed, by key id; the public test key is never called verified.
    const bool testKey = trust.SignedWithTestKey();
    out << Format(console.Text(testKey ? ToolText::VerifyFolderTestKey : ToolText::VerifyFolderSigned),
                  PrintableText(trust.file).c_str(), std::string(trust.key->id).c_str(),
                  std::string(trust.key->name).c_str());
    out << Format(console.Text(ToolText::VerifyRelease), std::to_string(trust.release).c_str(),
                  manifest::DateText(trust.expires).c_str(),
                  trust.appliedRelease == 0 ? console.Text(ToolText::NoReleaseApplied)
                                            : std::to_string(trust.appliedRelease).c_str());
    ReportTestKey(trust, catalogue.HostFolder(), kCommand, console);
    const char* asSigned = console.Text(testKey ? ToolText::VerifyFileTestKey : ToolText::VerifyFileGood);
    // A line per revision file of the folder, then per listed file it lacks.
    size_t verified = 0;
    for (const auto& entry : catalogue.entries) {
        const std::string name = platform::FileNameOf(entry->revisionPath);
        out << Format(console.Text(ToolText::VerifyFileLine), PrintableText(name).c_str(), asSigned);
        AddToReport(console, entry->revisionPath, testKey ? "signed-with-test-key" : "verified", {});
        if (console.json != nullptr) {
            console.json->revisionFiles.back().fontName = entry->fontName;
            console.json->revisionFiles.back().versionLimit = entry->versionLimit;
        }
        ++verified;
    }
    bool allGood = true;
    for (const auto& file : catalogue.HostReport().unverified) {
        const std::string name = platform::FileNameOf(file.path);
        out << Format(console.Text(ToolText::VerifyFileLine), PrintableText(name).c_str(),
                      FileVerdictText(console, file.why));
        AddToReport(console, file.path, "not-as-signed", FileVerdictText(console, file.why));
        allGood = false;
    }
    for (const auto& file : catalogue.HostReport().refused) {
        const std::string name = platform::FileNameOf(file.path);
        const std::string refusal = RevisionFileRefusal(console, file);
        out << Format(console.Text(ToolText::VerifyFileLine), PrintableText(name).c_str(), refusal.c_str());
        AddToReport(console, file.path, "unreadable", refusal);
        allGood = false;
    }
    for (const std::string& path : catalogue.HostReport().missing) {
        out << Format(console.Text(ToolText::VerifyFileLine), PrintableText(platform::FileNameOf(path)).c_str(),
                      console.Text(ToolText::FileMissing));
        AddToReport(console, path, "missing", console.Text(ToolText::FileMissing));
        allGood = false;
    }
    if (allGood) {
        out << Format(console.Text(ToolText::VerifyAllGood), verified);
    } else {
        out << Format(console.Text(ToolText::VerifySomeBad), verified, trust.manifest->revisions.size());
    }
    out.flush();
    return allGood ? ExitCode::Success : ExitCode::HostFileProblem;
}

}  // namespace kanafix::tool

// The one JSON document a command prints with --json: the same top-level
// keys in every command, every key always present (null where the command
// does not know or does not count it), and the same shape for a font, a
// revision file and a fontRevision wherever they appear. The commands fill
// it; the dispatcher prints it once the command has ended, with its exit
// code. The schema is data/kanafix-tool.schema.json; raise
// kJsonSchemaVersion whenever a key changes meaning or shape.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tool/exit_codes.h"

namespace kanafix::tool {

struct Console;

constexpr int kJsonSchemaVersion = 2;

// The kept copy `restore` puts back, or would put back (the earliest of the
// font's copies): its path, the run folder it lies in (none for a copy an
// earlier version kept in DIR itself) and how many copies of the font DIR
// holds.
struct JsonKeptCopy {
    std::string path;
    std::optional<std::string> run;
    size_t copies = 0;
};

struct JsonFont {
    std::string path;
    std::optional<std::string> fontName;
    std::optional<uint32_t> fontRevision;  // 16.16, written as its decimal string
    std::optional<uint32_t> revisedFontRevision;
    std::string status;
    std::optional<int> code;  // the engine's status, for a font the engine ran on
    std::optional<std::string> failedStep;
    std::optional<std::string> reason;  // set for every failed, skipped or unreadable font
    std::optional<std::vector<std::string>> patchedTables;
    std::optional<bool> verifies;
    std::optional<std::string> output;  // the file the revised font went to (apply)
    // Its revision file is listed in the host folder's signed manifest and
    // was checked against it (search and revise).
    std::optional<bool> verified;
    std::optional<JsonKeptCopy> keptCopy;  // restore
};

struct JsonRevisionFile {
    std::string path;
    std::optional<std::string> fontName;
    std::optional<uint32_t> versionLimit;
    std::optional<int> tableCount;
    std::optional<uint64_t> newFontLength;
    std::string status;  // "readable", "unreadable", "built" or "failed"
    std::optional<std::string> reason;
};

struct JsonNotRead {
    std::string path;
    std::string kind;  // "folder" or "revision-file"
    std::string reason;
};

// A revision file of a signed host folder that is not there as its manifest
// lists it.
struct JsonHostProblem {
    std::string path;
    std::string problem;  // "missing", "unreadable", "not-as-listed" or "not-listed"
    std::string reason;
};

// What search and revise look at: the roots given (empty: every fixed
// drive), the exclude patterns, and whether the walk stays on each root's
// file system.
struct JsonScope {
    std::vector<std::string> roots;
    std::vector<std::string> exclude;
    bool oneFileSystem = false;
};

// A folder the search left out: by a pattern, or as another file system.
struct JsonExcluded {
    std::string path;
    std::optional<std::string> pattern;
    std::string why;  // "exclude" or "other-file-system"
};

// A signed host folder's release and expiry, and the release this machine
// has applied (verify).
struct JsonRelease {
    uint64_t number = 0;
    std::string expires;  // YYYY-MM-DD, the last day of use (UTC)
    uint64_t applied = 0;  // 0: none
};

// The key that signed the host folder's manifest (or that a refused
// manifest names): its key id and, when this build trusts it, the name of
// its key file.
struct JsonSigner {
    std::string keyId;
    std::optional<std::string> keyFile;
};

struct JsonCounts {
    std::optional<size_t> found;
    std::optional<size_t> revised;      // a dry run revises none: 0
    std::optional<size_t> wouldRevise;  // a dry run's fonts that a real run would revise
    std::optional<size_t> untouched;
    std::optional<size_t> failed;
    std::optional<size_t> skipped;
    std::optional<size_t> pendingRestart;
    std::optional<size_t> restored;
};

class JsonReport {
public:
    explicit JsonReport(std::string command) : command_(std::move(command)) {}

    std::optional<bool> dryRun;
    // The host folder carries a manifest that verified, signed by one of the
    // vendor's keys (search, revise, verify, apply --manifest).
    std::optional<bool> verified;
    std::optional<JsonRelease> release;
    // It is signed with the public test key instead: the checks held, but
    // that is not verified.
    std::optional<bool> testKey;
    std::optional<JsonSigner> signer;
    std::vector<JsonFont> fonts;
    std::vector<JsonRevisionFile> revisionFiles;
    std::vector<JsonNotRead> notRead;
    std::optional<JsonScope> scope;  // search and revise
    std::vector<JsonExcluded> excluded;
    std::vector<std::string> skippedLinks;
    // search, revise and verify: the host folder's problems (empty when
    // there are none); null in the other commands.
    std::optional<std::vector<JsonHostProblem>> hostProblems;
    // inspect's own facts, as one JSON object; empty: null.
    std::string inspect;
    JsonCounts counts;
    // Notices the command gave on standard error that are not its result
    // (an unsigned host folder, the public test key): never the message.
    std::vector<std::string> notices;

    // The message of the result: the first one given wins (the error that
    // ended the command comes before what followed from it).
    void SetMessage(const std::string& message) {
        if (message_.empty()) {
            message_ = message;
        }
    }
    // The whole document for a command that ended with `exitCode`; a failure
    // without a message of its own gets the exit code's meaning.
    std::string Text(ExitCode exitCode, const Console& console) const;

private:
    std::string command_;
    std::string message_;
};

}  // namespace kanafix::tool

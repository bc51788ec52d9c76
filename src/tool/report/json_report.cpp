/*
 * Builds the JSON document by joining strings: small writers turn one value or one struct into
 * finished JSON text, and Text sets their results into a fixed skeleton. Optional values go
 * through writers that give null when nothing is set, so the key stays and only its value changes.
 * Because a writer's result already has its quotes, the code around it adds none. Keys come out in
 * the order written here, not in the order of the struct fields.
 */
#include "tool/report/json_report.h"

#include "tool/console.h"
#include "tool/exit_codes.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

// The overload is picked by the optional's type alone. Text that is set but empty comes out as an
// empty JSON string, not as null.
std::string Or(const std::optional<std::string>& text) {
    return text ? JsonString(*text) : "null";
}

// A uint32_t is taken for a 16.16 number: 0x00018000 is 1 + 0x8000 / 65536 = 1.5. A plain 32-bit
// count passed here would compile and come out as a quoted decimal, so counts belong in OrNumber.
std::string Or(const std::optional<uint32_t>& revision) {
    return revision ? "\"" + FixedDecimal(*revision) + "\"" : "null";
}

// Bare digits, for counts and codes. A count of 0 is written as 0 and a missing one as null, so a
// reader can tell "none" from "not counted".
template <typename Number>
std::string OrNumber(const std::optional<Number>& number) {
    return number ? std::to_string(*number) : "null";
}

std::string Or(const std::optional<bool>& flag) {
    return flag ? (*flag ? "true" : "false") : "null";
}

// A list that is set but empty gives [], not null.
std::string Or(const std::optional<std::vector<std::string>>& list) {
    if (!list) {
        return "null";
    }
    std::string text = "[";
    for (size_t i = 0; i < list->size(); ++i) {
        // The separator goes before each item except the first, since JSON allows no comma after
        // the last one.
        text += (i == 0 ? "" : ", ") + JsonString((*list)[i]);
    }
    return text + "]";
}

std::string Or(const std::optional<JsonKeptCopy>& copy) {
    if (!copy) {
        return "null";
    }
    return "{\"path\": " + JsonString(copy->path) + ", \"run\": " + Or(copy->run) +
           ", \"copies\": " + std::to_string(copy->copies) + "}";
}

// `path` and `status` are plain strings and have no null form: a status left unset goes out as "".
std::string FontText(const JsonFont& font) {
    return "{\"path\": " + JsonString(font.path) + ", \"fontName\": " + Or(font.fontName) +
           ", \"fontRevision\": " + Or(font.fontRevision) +
           ", \"revisedFontRevision\": " + Or(font.revisedFontRevision) + ", \"status\": " + JsonString(font.status) +
           ", \"code\": " + OrNumber(font.code) + ", \"failedStep\": " + Or(font.failedStep) +
           ", \"reason\": " + Or(font.reason) + ", \"patchedTables\": " + Or(font.patchedTables) +
           ", \"verifies\": " + Or(font.verifies) + ", \"output\": " + Or(font.output) + ", \"verified\": " + Or(font.verified) +
           ", \"keptCopy\": " + Or(font.keptCopy) + "}";
}

// `versionLimit` uses the same writer as a font's fontRevision, so both have the same form; the
// table count and the length stay numbers.
std::string RevisionFileText(const JsonRevisionFile& file) {
    return "{\"path\": " + JsonString(file.path) + ", \"fontName\": " + Or(file.fontName) +
           ", \"versionLimit\": " + Or(file.versionLimit) + ", \"tableCount\": " + OrNumber(file.tableCount) +
           ", \"newFontLength\": " + OrNumber(file.newFontLength) + ", \"status\": " + JsonString(file.status) +
           ", \"reason\": " + Or(file.reason) + "}";
}

std::string NotReadText(const JsonNotRead& item) {
    return "{\"path\": " + JsonString(item.path) + ", \"kind\": " + JsonString(item.kind) +
           ", \"reason\": " + JsonString(item.reason) + "}";
}

// For a plain vector, which cannot be null: an empty one gives [].
std::string TextList(const std::vector<std::string>& texts) {
    std::string text = "[";
    for (size_t i = 0; i < texts.size(); ++i) {
        text += (i == 0 ? "" : ", ") + JsonString(texts[i]);
    }
    return text + "]";
}

std::string ReleaseText(const std::optional<JsonRelease>& release) {
    if (!release) {
        return "null";
    }
    return "{\"number\": " + std::to_string(release->number) + ", \"expires\": " + JsonString(release->expires) +
           ", \"applied\": " + std::to_string(release->applied) + "}";
}

// An object with empty `roots` differs from null: the first is a scope without given roots, the
// second a command that has no scope to tell.
std::string ScopeText(const std::optional<JsonScope>& scope) {
    if (!scope) {
        return "null";
    }
    return "{\"roots\": " + TextList(scope->roots) + ", \"exclude\": " + TextList(scope->exclude) +
           ", \"oneFileSystem\": " + (scope->oneFileSystem ? "true" : "false") + "}";
}

std::string ExcludedText(const JsonExcluded& item) {
    return "{\"path\": " + JsonString(item.path) + ", \"pattern\": " + Or(item.pattern) +
           ", \"why\": " + JsonString(item.why) + "}";
}

std::string HostProblemText(const JsonHostProblem& item) {
    return "{\"path\": " + JsonString(item.path) + ", \"problem\": " + JsonString(item.problem) +
           ", \"reason\": " + JsonString(item.reason) + "}";
}

std::string SignerText(const std::optional<JsonSigner>& signer) {
    if (!signer) {
        return "null";
    }
    return "{\"keyId\": " + JsonString(signer->keyId) +
           ", \"keyFile\": " + (signer->keyFile ? JsonString(*signer->keyFile) : std::string("null")) + "}";
}

// "[\n    item,\n    item\n  ]" or "[]".
template <typename Item, typename Write>
std::string List(const std::vector<Item>& items, Write write) {
    if (items.empty()) {
        return "[]";
    }
    std::string text = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        // Four spaces put an item one level inside the top-level keys, which Text indents by two.
        // The closing bracket lines up with those keys, so the layout fits only lists directly
        // under the top level.
        text += (i == 0 ? "\n    " : ",\n    ") + write(items[i]);
    }
    return text + "\n  ]";
}

}  // namespace

std::string JsonReport::Text(ExitCode exitCode, const Console& console) const {
    // A command that ended well has no message: warnings it gave on the
    // way stay on standard error.
    const bool success = exitCode == ExitCode::Success;
    std::string message = success ? "" : message_;
    // A failure with its own message keeps it; one without takes the exit code's meaning. That may
    // be null, which must not be made into a string, so a code without a meaning gives a text such
    // as "exit code 7".
    if (message.empty() && !success) {
        const char* meaning = ExitCodeMeaning(console, exitCode);
        message = meaning != nullptr ? meaning : "exit code " + std::to_string(ExitValue(exitCode));
    }
    const JsonCounts& c = counts;
    // `inspect` is inserted as it stands, because quoting it would turn the object into one
    // string; whoever fills it must supply valid JSON or the whole document breaks. `hostProblems`
    // is tested before it is dereferenced, which keeps null apart from an empty list.
    return "{\n  \"schemaVersion\": " + std::to_string(kJsonSchemaVersion) + ",\n  \"command\": " +
           JsonString(command_) + ",\n  \"dryRun\": " + Or(dryRun) + ",\n  \"verified\": " + Or(verified) +
           ",\n  \"testKey\": " + Or(testKey) + ",\n  \"signer\": " + SignerText(signer) +
           ",\n  \"release\": " + ReleaseText(release) + ",\n  \"fonts\": " + List(fonts, FontText) +
           ",\n  \"revisionFiles\": " + List(revisionFiles, RevisionFileText) +
           ",\n  \"notRead\": " + List(notRead, NotReadText) + ",\n  \"scope\": " + ScopeText(scope) +
           ",\n  \"excluded\": " + List(excluded, ExcludedText) + ",\n  \"skippedLinks\": " + TextList(skippedLinks) +
           ",\n  \"hostProblems\": " + (hostProblems ? List(*hostProblems, HostProblemText) : std::string("null")) +
           ",\n  \"inspect\": " + (inspect.empty() ? std::string("null") : inspect) +
           ",\n  \"notices\": " + TextList(notices) +
           ",\n  \"result\": {\"exitCode\": " + std::to_string(ExitValue(exitCode)) +
           ", \"message\": " + (message.empty() ? std::string("null") : JsonString(message)) +
           ", \"found\": " + OrNumber(c.found) + ", \"revised\": " + OrNumber(c.revised) +
           ", \"wouldRevise\": " + OrNumber(c.wouldRevise) +
           ", \"untouched\": " + OrNumber(c.untouched) + ", \"failed\": " + OrNumber(c.failed) +
           ", \"skipped\": " + OrNumber(c.skipped) + ", \"pendingRestart\": " + OrNumber(c.pendingRestart) +
           ", \"restored\": " + OrNumber(c.restored) + "}\n}\n";
}

}  // namespace kanafix::tool

// kanafix-tool apply [-o OUT] [--manifest FILE] [--json] [--progress] FONT REVISION
//
// Runs the engine's loading, record 13 read and assembly of one font with one
// revision file and writes the revised font to OUT, atomically, without
// touching FONT and without a temporary file in the temporary folder; OUT
// "-" is standard output (never a terminal). The exit code is the engine's
// status (0, 1, 2, 6, 7, 8 or 9); on any nonzero status OUT is not written.
// One line on standard error names the outcome, and on a failure the file it
// concerns and the system's reason.
// With --progress the engine's reports go to standard error. Ctrl-C asks the
// engine to stop at its next report.
//
// With --manifest FILE, the manifest FILE and the signature beside it
// (kanafix-manifest.sig in its folder) are checked as the catalogue checks a
// host folder's (exit 22 when refused); REVISION must be listed there, and
// it and the revised font are checked against their pins, as revise does.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "revise/assemble_revised_font.h"
#include "revise/font_source.h"
#include "revise/revised_font_sink.h"
#include "tool/commands/commands.h"
#include "tool/report/file_problem.h"
#include "tool/report/json_report.h"
#include "tool/commands/host_trust.h"
#include "tool/report/progress_printer.h"
#include "tool/report/revision_fault_text.h"
#include "tool/same_file.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

constexpr char kStandardOutput[] = "-";

struct ApplyOptions {
    std::vector<std::string> paths;  // FONT and REVISION
    std::string out;
    bool progress = false;
    std::shared_ptr<const manifest::RevisionPins> pins;  // with --manifest
};

// What a failed revision comes to: the file it concerns and why.
struct ApplyFailure {
    std::string file;
    std::string reason;
};
// The pins of REVISION from the signed manifest `path`; false after a
// message, with the exit code in `exitCode`.
bool LoadPins(const std::string& path, const std::string& revision, Console& console,
              std::shared_ptr<const manifest::RevisionPins>& pins, ExitCode& exitCode) {
    std::vector<uint8_t> text;
    std::vector<uint8_t> signature;
    const std::string signaturePath = platform::JoinPath(platform::FolderOf(path), manifest::kSignatureFileName);
    manifest::HostTrust trust;
    if (platform::Files().ReadWholeFile(path, text, manifest::kLargestManifest) != platform::FileStatus::Ok) {
        trust.refusal = manifest::HostRefusal::ManifestUnreadable;
        trust.file = path;
    } else if (platform::Files().ReadWholeFile(signaturePath, signature, manifest::kLargestSignature) !=
               platform::FileStatus::Ok) {
        trust.refusal = platform::Files().FileExists(signaturePath) ? manifest::HostRefusal::SignatureUnreadable
                                                                    : manifest::HostRefusal::SignatureMissing;
        trust.file = signaturePath;
    } else {
        trust = manifest::CheckSignedManifest(text, signature);
        trust.file = trust.refusal == manifest::HostRefusal::SignatureMalformed ? signaturePath : path;
    }
    FillSigner(trust, console.json);
    if (trust.status != manifest::HostStatus::Verified) {
        PrintError(console, "apply",
                   Format(console.Text(ToolText::HostRefused), PrintableText(trust.file).c_str(),
                          HostRefusalText(console, trust).c_str()));
        exitCode = ExitCode::HostRefused;
        return false;
    }
    ReportTestKey(trust, platform::FolderOf(path), "apply", console);
    pins = trust.manifest->Find(platform::FileNameOf(revision));
    if (!pins) {
        PrintError(console, "apply",
                   Format(console.Text(ToolText::RevisionFileLeftOut), PrintableText(revision).c_str(),
                          console.Text(ToolText::FileNotListed)));
        exitCode = ExitCode::RevisionUnreadable;
        return false;
    }
    return true;
}

// The outcome of a status in plain words.
const char* StatusText(const Console& console, revise::RevisionStatus status) {
    switch (status) {
        case revise::kStatusOk:
            return console.Text(ToolText::RevisedFontWritten);
        case revise::kStatusFontUnusable:
            return console.Text(ToolText::FontDoesNotFit);
        case revise::kStatusNotInstalled:
            return console.Text(ToolText::RevisedFontNotWritten);
        case revise::kStatusStopped:
            return console.Text(ToolText::StoppedOnRequest);
        case revise::kStatusRevisionUnreadable:
            return console.Text(ToolText::RevisionCannotBeRead);
        case revise::kStatusNoNameTable:
            return console.Text(ToolText::NoUsableNameTable);
        case revise::kStatusNoHeadTable:
            return console.Text(ToolText::NoUsableHeadTable);
        default:
            return console.Text(ToolText::Failed);
    }
}

// Prints a report when a context is given (--progress); asks to stop after Ctrl-C.
int OnProgress(const revise::ProgressEvent& event, void* context) {
    if (context != nullptr) {
        static_cast<ProgressPrinter*>(context)->Report(event);
    }
    return platform::Process().InterruptRequested() ? 1 : 0;
}

// Why `path` cannot be read, when it cannot; empty when it can.
std::string UnreadableBecause(const Console& console, const std::string& path) {
    uint8_t start[4];
    uint64_t size = 0;
    platform::FileFailure failure;
    if (platform::Files().ReadFileStart(path, start, UINT64_MAX, size, failure) == platform::FileStatus::Ok) {
        return {};
    }
    return failure.error != platform::FileError::None ? ErrorText(console, failure) : ReadProblem(console, path);
}

revise::RevisionStatus Apply(const ApplyOptions& options, ProgressPrinter* printer, Console& console,
                             ApplyFailure& failure) {
    const std::string& font = options.paths[0];
    const std::string& revision = options.paths[1];
    void* context = printer;

    const revise::ProgressReporter progress(font, OnProgress, context, 1, 0);
    revise::PathFontSource source(font);
    revise::RevisedFont revised;
    revise::RevisionOutcome outcome;
    const revise::RevisionStatus status =
        revise::MakeRevisedFont(source, {revision, nullptr, options.pins.get()}, progress, revised, outcome);
    if (status != revise::kStatusOk) {
        // A stop at 90 leaves a complete image, but nothing is written.
        const bool revisionFault = status == revise::kStatusRevisionUnreadable ||
                                   outcome.fault != revise::RevisionFault::None;
        failure.file = revisionFault ? revision : font;
        if (const char* reason = RevisionFaultText(console, outcome.fault)) {
            failure.reason = reason;
        }
        if (status == revise::kStatusFontUnusable || status == revise::kStatusRevisionUnreadable) {
            const std::string unreadable = UnreadableBecause(console, failure.file);
            if (!unreadable.empty()) {
                failure.reason += (failure.reason.empty() ? "" : " (") + unreadable +
                                  (failure.reason.empty() ? "" : ")");
            }
        }
        return status;
    }
    const std::span<const uint8_t> image(revised.image.data(), revised.image.size());
    if (options.out == kStandardOutput) {
        // The font's bytes as they are: no code page, no line ends (Windows).
        console.out.flush();
        console.UseUtf8(1);
        console.out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        console.out.flush();
        if (!console.out) {
            failure = {options.out, console.Text(ToolText::CannotWriteReport)};
            return revise::kStatusNotInstalled;
        }
        return revise::kStatusOk;
    }
    if (platform::Files().WriteFileAtomically(options.out, image) != platform::FileStatus::Ok) {
        failure = {options.out, WriteProblem(console, options.out)};
        return revise::kStatusNotInstalled;
    }
    return revise::kStatusOk;
}

}  // namespace

ExitCode RunApply(const ParsedArguments& args, Console& console) {
    const CommandSpec& command = CommandNamed("apply");
    ApplyOptions options;
    options.paths = args.operands;
    options.out = args.Value("output").value_or("");
    options.progress = args.Has("progress");
    if (options.paths.size() != 2 || options.out.empty()) {
        return UsageError(command, console, console.Text(ToolText::GiveApplyFiles));
    }
    const bool toStandardOutput = options.out == kStandardOutput;
    if (toStandardOutput && console.json != nullptr) {
        return UsageError(command, console, console.Text(ToolText::JsonAndFontOnStandardOutput));
    }
    if (toStandardOutput && console.outputIsTerminal) {
        return UsageError(command, console, console.Text(ToolText::StandardOutputIsTerminal));
    }
    const std::string shownOut = toStandardOutput ? std::string("-") : PrintableText(options.out);
    for (const std::string& input : options.paths) {
        if (!toStandardOutput && SameFile(input, options.out)) {
            return UsageError(command, console, "'" + shownOut + "': " + console.Text(ToolText::OutputIsInput));
        }
    }
    if (const std::optional<std::string> manifestPath = args.Value("manifest")) {
        ExitCode exitCode = ExitCode::Success;
        if (!LoadPins(*manifestPath, options.paths[1], console, options.pins, exitCode)) {
            return exitCode;
        }
    }
    platform::Process().CatchInterrupt();

    if (console.json != nullptr) {
        JsonRevisionFile& revision = console.json->revisionFiles.emplace_back();
        revision.path = options.paths[1];
        revision.status = "readable";
    }
    ProgressPrinter printer(console);
    ApplyFailure failure;
    const revise::RevisionStatus status =
        Apply(options, options.progress ? &printer : nullptr, console, failure);
    printer.Finish();
    if (console.json != nullptr) {
        JsonFont& font = console.json->fonts.emplace_back();
        font.path = options.paths[0];
        font.status = status == revise::kStatusOk ? "revised" : "failed";
        font.code = status;
        if (status != revise::kStatusOk) {
            font.reason = failure.reason.empty() ? StatusText(console, status) : failure.reason;
        } else {
            font.output = options.out;
        }
        if (status == revise::kStatusRevisionUnreadable || failure.file == options.paths[1]) {
            console.json->revisionFiles.back().status = "unreadable";
            console.json->revisionFiles.back().reason = font.reason;
        }
    }
    if (status == revise::kStatusOk) {
        PrintError(console, command.name, std::string(StatusText(console, status)) + ": '" + shownOut + "'");
    } else {
        // The file concerned, the outcome and why.
        std::string outcome = StatusText(console, status);
        if (!failure.reason.empty()) {
            outcome += ": " + failure.reason;
        }
        const std::string file = failure.file.empty() ? "" : "'" + PrintableText(failure.file) + "': ";
        PrintError(console, command.name,
                   file + Format("%s (status %d); '%s' ", outcome.c_str(), status, shownOut.c_str()) +
                       console.Text(ToolText::NotWritten));
    }
    return ExitCodeOfStatus(status);
}

}  // namespace kanafix::tool

// kanafix-tool apply [-o OUT] [--progress] FONT REVISION
//
// Runs the engine's loading, record 13 read and assembly of one font with one
// revision file and writes the revised font to OUT, atomically, without
// touching FONT and without a temporary file in the temporary folder. The
// exit code is the engine's status (0, 1, 2, 6, 7, 8 or 9); on any nonzero
// status OUT is not written. One line on standard error names the outcome.
// With --progress the engine's reports go to standard error. Ctrl-C asks the
// engine to stop at its next report.
//
// With --manifest FILE, the manifest FILE and the signature beside it
// (kanafix-manifest.sig in its folder) are checked as the catalogue checks a
// host folder's (exit 22 when refused); REVISION must be listed there, and
// it and the revised font are checked against their pins, as revise does.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "revise/font_reviser.h"
#include "revise/font_source.h"
#include "revise/revised_font_sink.h"
#include "tool/commands.h"
#include "tool/host_trust.h"
#include "tool/progress_printer.h"
#include "tool/revision_fault_text.h"
#include "tool/same_file.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

struct ApplyOptions {
    std::vector<std::string> paths;  // FONT and REVISION
    std::string out;
    bool progress = false;
    std::shared_ptr<const manifest::RevisionPins> pins;  // with --manifest
};

// The pins of REVISION from the signed manifest `path`; false after a
// message, with the exit code in `exitCode`.
bool LoadPins(const std::string& path, const std::string& revision, Console& console,
              std::shared_ptr<const manifest::RevisionPins>& pins, int& exitCode) {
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
    if (trust.status != manifest::HostStatus::Verified) {
        PrintError(console, "apply",
                   Format(console.Text(ToolText::HostRefused), PrintableText(trust.file).c_str(),
                          HostRefusalText(console, trust).c_str()));
        exitCode = kExitHostRefused;
        return false;
    }
    pins = trust.manifest->Find(platform::FileNameOf(revision));
    if (!pins) {
        PrintError(console, "apply",
                   Format(console.Text(ToolText::RevisionFileLeftOut), PrintableText(revision).c_str(),
                          console.Text(ToolText::FileNotListed)));
        exitCode = revise::kStatusRevisionUnreadable;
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

revise::RevisionStatus Apply(const ApplyOptions& options, ProgressPrinter* printer,
                             revise::RevisionFault& fault) {
    const std::string& font = options.paths[0];
    const std::string& revision = options.paths[1];
    void* context = printer;

    revise::FontReviser reviser;
    const revise::ProgressReporter progress(font, OnProgress, context, 1, 0);
    revise::PathFontSource source(font);
    const revise::RevisionStatus status = reviser.MakeRevisedFont(source, {revision, nullptr, options.pins.get()}, nullptr, progress);
    if (status != revise::kStatusOk) {
        fault = reviser.revisionFault;
        return status;  // a stop at 90 leaves a complete image, but nothing is written
    }
    revise::OutputFileSink sink(options.out);
    if (reviser.PutRevisedFont(sink) != platform::FileStatus::Ok) {
        return revise::kStatusNotInstalled;
    }
    return revise::kStatusOk;
}

}  // namespace

int RunApply(const ParsedArguments& args, Console& console) {
    const CommandSpec& command = CommandNamed("apply");
    ApplyOptions options;
    options.paths = args.operands;
    options.out = args.Value("output").value_or("");
    options.progress = args.Has("progress");
    if (options.paths.size() != 2 || options.out.empty()) {
        return UsageError(command, console, console.Text(ToolText::GiveApplyFiles));
    }
    const std::string shownOut = PrintableText(options.out);
    for (const std::string& input : options.paths) {
        if (SameFile(input, options.out)) {
            return UsageError(command, console, "'" + shownOut + "': " + console.Text(ToolText::OutputIsInput));
        }
    }
    if (const std::optional<std::string> manifestPath = args.Value("manifest")) {
        int exitCode = 0;
        if (!LoadPins(*manifestPath, options.paths[1], console, options.pins, exitCode)) {
            return exitCode;
        }
    }
    platform::Process().CatchInterrupt();

    ProgressPrinter printer(console);
    revise::RevisionFault fault = revise::RevisionFault::None;
    const revise::RevisionStatus status = Apply(options, options.progress ? &printer : nullptr, fault);
    printer.Finish();
    if (status == revise::kStatusOk) {
        PrintError(console, command.name, std::string(StatusText(console, status)) + ": '" + shownOut + "'");
    } else {
        // The outcome, then why the revision file was refused when it was.
        std::string outcome = StatusText(console, status);
        if (const char* reason = RevisionFaultText(console, fault)) {
            outcome += std::string(": ") + reason;
        }
        PrintError(console, command.name,
                   Format("%s (status %d); '%s' ", outcome.c_str(), status, shownOut.c_str()) +
                       console.Text(ToolText::NotWritten));
    }
    return status;
}

}  // namespace kanafix::tool

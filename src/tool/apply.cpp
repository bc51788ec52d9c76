// kanafix-tool apply FONT REVISION -o OUT [--progress]
//
// Runs the engine's loading, record 13 read and assembly of one font with one
// revision file and writes the revised font to OUT, atomically, without
// touching FONT and without a temporary file in the temporary folder. The
// exit code is the engine's status (0, 1, 2, 6, 7, 8 or 9); on any nonzero
// status OUT is not written. One line on standard error names the outcome.
// With --progress the engine's reports go to standard error. Ctrl-C asks the
// engine to stop at its next report.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "revise/font_reviser.h"
#include "tool/commands.h"

namespace kanafix::tool {
namespace {

constexpr char kUsage[] = "usage: kanafix-tool apply FONT REVISION -o OUT [--progress]\n";
constexpr int kUsageError = 2;

struct ApplyOptions {
    std::vector<std::string> paths;  // FONT and REVISION
    std::string out;
    bool progress = false;
};

bool ParseOptions(const Arguments& args, ApplyOptions& options) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            options.paths.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--progress") {
            options.progress = true;
        } else if (arg == "-o" || arg == "--output") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                std::fprintf(stderr, "kanafix-tool: apply: %s needs a file name\n%s", arg.c_str(), kUsage);
                return false;
            }
            options.out = args[++i];
        } else {
            std::fprintf(stderr, "kanafix-tool: apply: unknown option '%s'\n%s", arg.c_str(), kUsage);
            return false;
        }
    }
    if (options.paths.size() != 2 || options.out.empty()) {
        std::fprintf(stderr, "%s", kUsage);
        return false;
    }
    return true;
}

// The outcome of a status in plain words.
const char* StatusText(revise::RevisionStatus status) {
    switch (status) {
        case revise::kStatusOk:
            return "revised font written";
        case revise::kStatusFontUnusable:
            return "the font cannot be used or does not fit the revision file";
        case revise::kStatusNotInstalled:
            return "the revised font could not be written";
        case revise::kStatusStopped:
            return "stopped on request";
        case revise::kStatusRevisionUnreadable:
            return "the revision file cannot be read";
        case revise::kStatusNoNameTable:
            return "the revised font has no usable name table";
        case revise::kStatusNoHeadTable:
            return "the revised font has no usable head table";
        default:
            return "failed";
    }
}

// Prints a report when a context is given (--progress); asks to stop after Ctrl-C.
int OnProgress(int overallPercent, int currentPercent, const char* line1, const char* line2,
               void* context) {
    if (context != nullptr) {
        std::fprintf(stderr, "%3d%% %3d%%  %s  %s\n", overallPercent, currentPercent, line1, line2);
    }
    return platform::Sys().InterruptRequested() ? 1 : 0;
}

// True when `a` and `b` name the same existing file.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

revise::RevisionStatus Apply(const ApplyOptions& options) {
    const std::string& font = options.paths[0];
    const std::string& revision = options.paths[1];
    void* context = options.progress ? const_cast<ApplyOptions*>(&options) : nullptr;

    revise::FontReviser reviser;
    revise::RevisionStatus status = reviser.LoadInstalledFont(font, OnProgress, context, 1, 0);
    if (status == revise::kStatusOk && reviser.ReadInstalledSerials() != 1) {
        status = revise::kStatusFontUnusable;  // no pair of record 13 strings
    }
    if (status == revise::kStatusOk) {
        status = reviser.MakeRevisedImage(font, revision, OnProgress, context, 1, 0);
    }
    if (status != revise::kStatusOk) {
        return status;  // a stop at 90 leaves a complete image, but nothing is written
    }
    if (platform::Sys().WriteFileAtomically(options.out, reviser.newImage) != platform::FileStatus::Ok) {
        return revise::kStatusNotInstalled;
    }
    return revise::kStatusOk;
}

}  // namespace

int RunApply(const Arguments& args) {
    ApplyOptions options;
    if (!ParseOptions(args, options)) {
        return kUsageError;
    }
    for (const std::string& input : options.paths) {
        if (SameFile(input, options.out)) {
            std::fprintf(stderr, "kanafix-tool: apply: OUT '%s' is one of the input files\n",
                         options.out.c_str());
            return kUsageError;
        }
    }
    platform::Sys().CatchInterrupt();

    const revise::RevisionStatus status = Apply(options);
    if (status == revise::kStatusOk) {
        std::fprintf(stderr, "kanafix-tool: apply: %s to '%s'\n", StatusText(status), options.out.c_str());
    } else {
        std::fprintf(stderr, "kanafix-tool: apply: %s (status %d); '%s' not written\n",
                     StatusText(status), status, options.out.c_str());
    }
    return status;
}

}  // namespace kanafix::tool

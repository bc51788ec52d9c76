// Making a revision file for a CJK-sized font (over 10 MB) whose new version
// redraws a few glyphs and changes a few metrics, beside `xdelta3 -S none`
// (no secondary compression) on the same pair of files. After the runs the
// program prints the ratio of the file sizes (goal: at most 1.2) and of the
// times (goal: at most 2).
//
// The two fonts come from samples/make_sample.py --large, which takes a
// minute or two; they are kept in the temporary folder, under a name that
// changes with the script, so later runs reuse them. The source tree is
// found through KANAFIX_SOURCE_DIR, or as the parent of the build folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "recording_reporter.h"
#include "revise/revision_builder.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct BenchFiles {
    kanafix::testing::TempDir dir;
    std::string oldPath;
    std::string newPath;
    std::string revisionPath;
    std::string xdeltaPath;
    size_t fontSize = 0;
    size_t revisionSize = 0;
    size_t xdeltaSize = 0;
};

BenchFiles* g_files = nullptr;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string SourceFolder() {
    if (const char* source = std::getenv("KANAFIX_SOURCE_DIR"); source != nullptr && *source) {
        return std::string(source) + "/";
    }
    // <source>/<build>/bench/build_bench
    std::string path = kanafix::platform::Machine().ExecutablePath();
    for (int level = 0; level < 3 && !path.empty(); ++level) {
        path.erase(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    }
    return path + "/";
}

bool PrepareFiles(BenchFiles& files) {
    kanafix::platform::FileServices& sys = kanafix::platform::Files();
    const std::string script = SourceFolder() + "samples/make_sample.py";
    Bytes scriptBytes;
    if (sys.ReadWholeFile(script, scriptBytes) != kanafix::platform::FileStatus::Ok) {
        std::fprintf(stderr, "build_bench: cannot read %s; set KANAFIX_SOURCE_DIR\n", script.c_str());
        return false;
    }
    const size_t key = std::hash<std::string>{}(std::string(scriptBytes.begin(), scriptBytes.end()));
    char folder[64];
    std::snprintf(folder, sizeof folder, "kanafix-build-bench-%016zx", key);
    const std::string cache = kanafix::platform::Machine().TempFolder() + folder;
    files.oldPath = cache + "/large-old.otf";
    files.newPath = cache + "/large-new.otf";
    if (!sys.FileExists(files.oldPath) || !sys.FileExists(files.newPath)) {
        std::fprintf(stderr, "build_bench: making the large fonts in %s (a minute or two)\n",
                     cache.c_str());
        const std::string command =
            "/usr/bin/python3 " + Quoted(script) + " --large " + Quoted(cache);
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "build_bench: %s failed\n", command.c_str());
            return false;
        }
    }
    Bytes font;
    if (sys.ReadWholeFile(files.oldPath, font) != kanafix::platform::FileStatus::Ok) {
        return false;
    }
    files.fontSize = font.size();
    files.revisionPath = files.dir.Join("N-QRZlarge.krv");
    files.xdeltaPath = files.dir.Join("large.vcdiff");
    return true;
}

// What `kanafix-tool build` does: read both fonts, build and check the
// revision, write it.
void BM_BuildRevision(benchmark::State& state) {
    kanafix::platform::FileServices& sys = kanafix::platform::Files();
    for (auto _ : state) {
        Bytes oldFont;
        Bytes newFont;
        if (sys.ReadWholeFile(g_files->oldPath, oldFont) != kanafix::platform::FileStatus::Ok ||
            sys.ReadWholeFile(g_files->newPath, newFont) != kanafix::platform::FileStatus::Ok) {
            state.SkipWithError("cannot read the fonts");
            break;
        }
        kanafix::revise::BuildResult result;
        kanafix::revise::BuildFault fault;
        if (!kanafix::revise::BuildRevision(oldFont, newFont, {}, result, fault)) {
            const std::string error = kanafix::revise::BuildFaultMessage(fault, g_files->oldPath, g_files->newPath,
                                                                          kanafix::texts::Language::English);
            state.SkipWithError(error.c_str());
            break;
        }
        if (sys.WriteFileAtomically(g_files->revisionPath, result.revision) !=
            kanafix::platform::FileStatus::Ok) {
            state.SkipWithError("cannot write the revision file");
            break;
        }
        g_files->revisionSize = result.revision.size();
    }
}

void BM_Xdelta3(benchmark::State& state) {
    const std::string command = "xdelta3 -e -S none -f -s " + Quoted(g_files->oldPath) + " " +
                                Quoted(g_files->newPath) + " " + Quoted(g_files->xdeltaPath);
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("xdelta3 failed (is the xdelta3 package installed?)");
            break;
        }
    }
    Bytes delta;
    kanafix::platform::Files().ReadWholeFile(g_files->xdeltaPath, delta);
    g_files->xdeltaSize = delta.size();
}

BENCHMARK(BM_BuildRevision)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Xdelta3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BenchFiles files;
    if (!PrepareFiles(files)) {
        return 1;
    }
    g_files = &files;

    kanafix::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nfont size: %zu bytes\n", files.fontSize);
    if (files.revisionSize > 0 && files.xdeltaSize > 0) {
        std::printf("revision file: %zu bytes, xdelta3 -S none: %zu bytes\n", files.revisionSize,
                    files.xdeltaSize);
        std::printf("revision file / xdelta3 delta: %.3f (goal: at most 1.2)\n",
                    static_cast<double>(files.revisionSize) / static_cast<double>(files.xdeltaSize));
    }
    const auto build = reporter.realTime.find("BM_BuildRevision");
    const auto xdelta = reporter.realTime.find("BM_Xdelta3");
    if (build != reporter.realTime.end() && xdelta != reporter.realTime.end() && xdelta->second > 0) {
        std::printf("build time / xdelta3 time: %.3f (goal: at most 2)\n",
                    build->second / xdelta->second);
    }
    return 0;
}

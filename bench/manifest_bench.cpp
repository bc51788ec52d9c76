// The host check's work on a manifest of many entries: the manifest parsed,
// then every revision file of the folder judged against it (as the
// catalogue and `verify` do), for 1,000 to 32,000 entries. Google
// Benchmark's complexity fit is printed at the end (goal: O(N); a lookup
// that walks the list makes it O(N^2)).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "manifest/host_check.h"
#include "manifest/manifest.h"

namespace {

namespace km = kanafix::manifest;

// A manifest of `count` revision files, each of the same small bytes, and
// their names.
struct Folder {
    std::string text;
    std::vector<std::string> names;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64, 0x4b);
};

Folder MakeFolder(size_t count) {
    Folder folder;
    km::Manifest manifest;
    kanafix::platform::Sha256Digest digest;
    kanafix::platform::Sha256Of(folder.bytes, digest);
    for (size_t i = 0; i < count; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "N-QRZFont%06zu.krv", i);
        auto pins = std::make_shared<km::RevisionPins>();
        pins->fileName = name;
        pins->fileLength = folder.bytes.size();
        pins->fileSha256 = digest;
        pins->fontName = "Torivane";
        pins->versionLimit = 0x00010000;
        pins->newFontLength = 1000;
        pins->tables.push_back({{'h', 'e', 'a', 'd'}, 54, digest});
        manifest.revisions.push_back(std::move(pins));
        folder.names.push_back(name);
    }
    folder.text = km::WriteManifest(manifest);
    return folder;
}

void BM_ParseAndCheckEveryFile(benchmark::State& state) {
    const Folder folder = MakeFolder(static_cast<size_t>(state.range(0)));
    const std::span<const uint8_t> text(reinterpret_cast<const uint8_t*>(folder.text.data()), folder.text.size());
    for (auto _ : state) {
        km::Manifest manifest;
        size_t line = 0;
        if (km::ParseManifest(text, manifest, line) != km::ManifestFault::None) {
            state.SkipWithError("the manifest did not parse");
            return;
        }
        size_t listed = 0;
        for (const std::string& name : folder.names) {
            std::shared_ptr<const km::RevisionPins> pins;
            listed += km::CheckRevisionFile(manifest, name, folder.bytes, "Torivane", 0x00010000, pins) ==
                      km::FileVerdict::Listed;
        }
        benchmark::DoNotOptimize(listed);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseAndCheckEveryFile)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();

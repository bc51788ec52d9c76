// Revising a large font end to end through FontReviser::ReviseFont, and
// through its dry run (goal: at most 1.1 times its time), beside
// `dd conv=fsync` of the same file (goal: at most 1.5 times its time) and a
// plain read/write copy, with and without the flush. After the runs the
// program prints the ratios and the peak heap memory that one revision
// takes (goal: at most 2.5 times the font's size), measured by counting
// every allocation. A crafted revision file that copies the CFF table onto
// itself 10,000 times is timed beside the font's own (goal: at most twice
// its time). --write-files=DIR writes the font and its revision file for
// timing the whole command-line tool.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "catalog/revision_catalog.h"
#include "manifest/font_pins.h"
#include "otf/font_view.h"
#include "platform/crypto.h"
#include "platform/platform.h"
#include "recording_reporter.h"
#include "otf/known_tags.h"
#include "revise/font_reviser.h"
#include "support/fake_platform.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"

// ---- Allocation counting ---------------------------------------------------
namespace {

std::atomic<size_t> g_heapNow{0};
std::atomic<size_t> g_heapPeak{0};

// Each block carries its size in a header of 16 bytes (keeps the alignment).
constexpr size_t kHeader = 16;

void* CountedAlloc(size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<size_t*>(block) = size;
    const size_t now = g_heapNow.fetch_add(size) + size;
    size_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void CountedFree(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    void* block = static_cast<char*>(pointer) - kHeader;
    g_heapNow.fetch_sub(*static_cast<size_t*>(block));
    std::free(block);
}

// An aligned block keeps its size in a header as large as its alignment.
void* CountedAlignedAlloc(size_t size, std::align_val_t alignment) {
    const size_t align = std::max(static_cast<size_t>(alignment), kHeader);
    void* block = std::aligned_alloc(align, (size + 2 * align - 1) / align * align);
    if (block == nullptr) {
        return nullptr;
    }
    *static_cast<size_t*>(block) = size;
    const size_t now = g_heapNow.fetch_add(size) + size;
    size_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + align;
}

void CountedAlignedFree(void* pointer, std::align_val_t alignment) {
    if (pointer == nullptr) {
        return;
    }
    const size_t align = std::max(static_cast<size_t>(alignment), kHeader);
    void* block = static_cast<char*>(pointer) - align;
    g_heapNow.fetch_sub(*static_cast<size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(size_t size) { return CountedAlloc(size); }
void* operator new[](size_t size) { return CountedAlloc(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* pointer) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer) noexcept { CountedFree(pointer); }
void operator delete(void* pointer, size_t) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer, size_t) noexcept { CountedFree(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { CountedFree(pointer); }
void* operator new(size_t size, std::align_val_t alignment) {
    void* block = CountedAlignedAlloc(size, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
void* operator new[](size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return CountedAlignedAlloc(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return CountedAlignedAlloc(size, alignment);
}
void operator delete(void* pointer, std::align_val_t alignment) noexcept { CountedAlignedFree(pointer, alignment); }
void operator delete[](void* pointer, std::align_val_t alignment) noexcept {
    CountedAlignedFree(pointer, alignment);
}
void operator delete(void* pointer, size_t, std::align_val_t alignment) noexcept {
    CountedAlignedFree(pointer, alignment);
}
void operator delete[](void* pointer, size_t, std::align_val_t alignment) noexcept {
    CountedAlignedFree(pointer, alignment);
}

// ---- The large font --------------------------------------------------------
namespace {

using kanafix::testing::Bytes;

constexpr size_t kCffSize = 12u << 20;   // unchanged
constexpr size_t kGposSize = 4u << 20;   // patched in the middle

Bytes Filler(size_t size, uint32_t seed) {
    Bytes bytes(size);
    uint32_t state = seed;
    for (uint8_t& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

kanafix::testing::FontSpec LargeFontSpec(uint32_t fontRevision, const std::string& serial,
                                         bool editedGpos) {
    kanafix::testing::FontSpec spec;
    uint32_t seed = 1;
    for (const char* tag : kanafix::otf::KnownTableTags) {
        const std::string name = tag;
        Bytes bytes;
        if (name == "head") {
            bytes = kanafix::testing::MakeHeadTable(fontRevision);
        } else if (name == "name") {
            bytes = kanafix::testing::MakeNameTable(
                kanafix::testing::StandardNameRecords("Torivane", serial));
        } else if (name == "CFF ") {
            bytes = Filler(kCffSize, seed);
        } else if (name == "GPOS") {
            bytes = Filler(kGposSize, seed);
            if (editedGpos) {
                for (size_t i = 0; i < 64; ++i) {
                    bytes[kGposSize / 2 + i] ^= 0xA5;
                }
            }
        } else {
            bytes = Filler(1000 + 97 * seed, seed);
        }
        spec.tables.push_back({name, bytes});
        ++seed;
    }
    return spec;
}

struct BenchFiles {
    kanafix::testing::TempDir dir;
    kanafix::testing::FakeMachine platform;
    Bytes installed;
    std::string fontPath;
    std::string copyPath;
    kanafix::revise::RevisionTarget target;
    // The same revision as a signed host folder pins it: the revision file
    // and the vendor font's tables.
    kanafix::revise::RevisionTarget signedTarget;
    // A crafted revision file of the same font whose CFF patch copies the
    // whole table onto itself 10,000 times (about 120 KB of operations):
    // overwritten work must cost nothing.
    kanafix::revise::RevisionTarget copyBombTarget;
};

BenchFiles* g_files = nullptr;

void PrepareFiles(BenchFiles& files) {
    files.installed = kanafix::testing::BuildFont(LargeFontSpec(0x00010000, "SN-00001", false));
    const Bytes vendor = kanafix::testing::BuildFont(LargeFontSpec(0x00020000, "SN-77777", true));
    kanafix::testing::RevisionSpec spec = kanafix::testing::RevisionBetween(files.installed, vendor);
    // The GPOS patch as a vendor's tool makes it: two copies around a small insert.
    for (kanafix::testing::RevisionRecord& record : spec.records) {
        if (record.tag == "GPOS") {
            const auto middle = static_cast<uint32_t>(kGposSize / 2);
            const Bytes table = kanafix::testing::TableBytes(vendor, "GPOS");
            record.inserts = {{middle, Bytes(table.begin() + middle, table.begin() + middle + 64)}};
            record.copies = {{0, middle, 0},
                             {middle + 64, static_cast<uint32_t>(kGposSize) - middle - 64, middle + 64}};
        }
    }
    files.fontPath = files.dir.Write("fonts/N-QRZbench.otf", files.installed);
    files.copyPath = files.dir.Join("fonts/plain-copy.otf");
    files.dir.Write("host/N-QRZbench.bin", kanafix::testing::BuildRevisionFile(spec));
    files.platform.tempFolder = files.dir.MakeFolder("tmp");
    const kanafix::catalog::RevisionCatalog& catalog =
        kanafix::catalog::RevisionCatalog::InstanceForHost(files.dir.Join("host"));
    kanafix::catalog::FoundFont font;
    std::snprintf(font.path, sizeof font.path, "%s", files.fontPath.c_str());
    files.target = catalog.MakeRevisionTarget(font);

    auto pins = std::make_shared<kanafix::manifest::RevisionPins>();
    const Bytes revisionFile = kanafix::testing::ReadFileBytes(files.dir.Join("host/N-QRZbench.bin"));
    pins->fileName = "N-QRZbench.bin";
    pins->fileLength = revisionFile.size();
    kanafix::platform::Sha256Of(revisionFile, pins->fileSha256);
    pins->newFontLength = static_cast<uint32_t>(vendor.size());
    kanafix::otf::FontView vendorView;
    if (!vendorView.Parse(vendor) || !kanafix::manifest::PinTables(vendorView, pins->tables)) {
        std::fprintf(stderr, "cannot pin the vendor font\n");
    }
    files.signedTarget = files.target;
    files.signedTarget.pins = std::move(pins);

    kanafix::testing::RevisionSpec bomb = spec;
    for (kanafix::testing::RevisionRecord& record : bomb.records) {
        if (record.tag == "CFF ") {
            record.hasPatch = true;
            record.newLength = static_cast<uint32_t>(kCffSize);
            record.copies.assign(10000, {0, static_cast<uint32_t>(kCffSize), 0});
            record.inserts.clear();
        }
    }
    files.copyBombTarget = files.target;
    files.copyBombTarget.revisionPath =
        files.dir.Write("copy-bomb/N-QRZbench.bin", kanafix::testing::BuildRevisionFile(bomb));
}

double g_peakRatio = 0;

using ReviseEntry = kanafix::revise::RevisionOutcome (*)(const kanafix::revise::RevisionTarget&,
                                                        const kanafix::revise::RevisionOptions&);

void ReviseFontBench(benchmark::State& state, const kanafix::revise::RevisionTarget& target,
                     ReviseEntry revise = kanafix::revise::FontReviser::ReviseFont) {
    kanafix::platform::ScopedMachine scoped(g_files->platform);
    for (auto _ : state) {
        state.PauseTiming();
        g_files->dir.Write("fonts/N-QRZbench.otf", g_files->installed);
        const size_t before = g_heapNow.load();
        g_heapPeak.store(before);
        state.ResumeTiming();

        const int status = revise(target, {}).status;

        state.PauseTiming();
        if (status != 0) {
            state.SkipWithError("the revision did not succeed");
            break;
        }
        const double ratio = static_cast<double>(g_heapPeak.load() - before) /
                             static_cast<double>(g_files->installed.size());
        g_peakRatio = std::max(g_peakRatio, ratio);
        state.ResumeTiming();
    }
    state.counters["peak_heap_x_font"] = g_peakRatio;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_files->installed.size()));
}

void BM_ReviseFont(benchmark::State& state) {
    ReviseFontBench(state, g_files->target);
}

// The dry run: the same revision up to a verified unnamed temporary file
// (goal: at most 1.1 times ReviseFont).
void BM_DryRunFont(benchmark::State& state) {
    ReviseFontBench(state, g_files->target, kanafix::revise::FontReviser::DryRunFont);
}

// With a signed host folder's pins: the revision file and every pinned table
// of the revised image are hashed before the font is written.
void BM_ReviseFontSigned(benchmark::State& state) {
    ReviseFontBench(state, g_files->signedTarget);
}

// The crafted revision file of 10,000 whole-table copies (goal: at most
// twice the time of the font's own revision file).
void BM_ReviseFontCopyBomb(benchmark::State& state) {
    ReviseFontBench(state, g_files->copyBombTarget);
}

// One SHA-256 pass over the font's bytes: what the pins may add at most.
void BM_Sha256OfFont(benchmark::State& state) {
    kanafix::platform::Sha256Digest digest;
    for (auto _ : state) {
        kanafix::platform::Sha256Of(g_files->installed, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_files->installed.size()));
}

void BM_PlainCopy(benchmark::State& state) {
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        FILE* in = std::fopen(g_files->fontPath.c_str(), "rb");
        FILE* out = std::fopen(g_files->copyPath.c_str(), "wb");
        if (in == nullptr || out == nullptr) {
            state.SkipWithError("cannot open the files");
            break;
        }
        size_t read = 0;
        while ((read = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
            std::fwrite(buffer.data(), 1, read, out);
        }
        std::fclose(in);
        std::fclose(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_files->installed.size()));
}

void BM_PlainCopyFlushed(benchmark::State& state) {
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const int in = ::open(g_files->fontPath.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(g_files->copyPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (in < 0 || out < 0) {
            state.SkipWithError("cannot open the files");
            break;
        }
        ssize_t read = 0;
        while ((read = ::read(in, buffer.data(), buffer.size())) > 0) {
            if (::write(out, buffer.data(), static_cast<size_t>(read)) != read) {
                state.SkipWithError("short write");
                break;
            }
        }
        ::fsync(out);
        ::close(in);
        ::close(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_files->installed.size()));
}

// The same file copied by dd and flushed to disk: the yardstick of the
// install, which writes the revised font once and flushes it.
void BM_DdFsync(benchmark::State& state) {
    const std::string command = "dd if='" + g_files->fontPath + "' of='" + g_files->copyPath +
                                "' bs=1M conv=fsync status=none";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("dd failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_files->installed.size()));
}

BENCHMARK(BM_ReviseFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DryRunFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReviseFontSigned)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReviseFontCopyBomb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sha256OfFont)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DdFsync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopyFlushed)->Unit(benchmark::kMillisecond)->UseRealTime();

// With --write-files=DIR the program writes the large font, its revision
// file and a pristine copy to DIR (fonts/, host/, installed.otf) for timing
// the whole command-line tool, and ends.
bool WriteFilesTo(const std::string& folder, const BenchFiles& files) {
    const std::filesystem::path root(folder);
    std::error_code error;
    std::filesystem::create_directories(root / "fonts", error);
    std::filesystem::create_directories(root / "host", error);
    const auto copy = [&](const std::string& from, const std::filesystem::path& to) {
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
        return !error;
    };
    return copy(files.fontPath, root / "fonts" / "N-QRZbench.otf") &&
           copy(files.fontPath, root / "installed.otf") &&
           copy(files.dir.Join("host/N-QRZbench.bin"), root / "host" / "N-QRZbench.bin");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Every revision in a process of its own gets fresh pages for its images;
    // a fixed threshold keeps the allocator from reusing the pages of the
    // last iteration, which would hide the cost of faulting them in.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    BenchFiles files;
    PrepareFiles(files);
    g_files = &files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--write-files=", 0) == 0) {
            const std::string folder = argument.substr(std::strlen("--write-files="));
            const bool written = WriteFilesTo(folder, files);
            std::printf("%s %s\n", written ? "wrote the bench files to" : "could not write to", folder.c_str());
            return written ? 0 : 1;
        }
    }

    kanafix::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nfont size: %zu bytes, 15 tables\n", files.installed.size());
    const auto revise = reporter.realTime.find("BM_ReviseFont");
    const auto copy = reporter.realTime.find("BM_PlainCopy");
    if (revise != reporter.realTime.end() && copy != reporter.realTime.end() && copy->second > 0) {
        std::printf("ReviseFont / plain copy: %.2f\n", revise->second / copy->second);
    }
    const auto flushed = reporter.realTime.find("BM_PlainCopyFlushed");
    if (revise != reporter.realTime.end() && flushed != reporter.realTime.end() && flushed->second > 0) {
        std::printf("ReviseFont / plain copy flushed to disk: %.2f\n", revise->second / flushed->second);
    }
    const auto dd = reporter.realTime.find("BM_DdFsync");
    if (revise != reporter.realTime.end() && dd != reporter.realTime.end() && dd->second > 0) {
        std::printf("ReviseFont / dd conv=fsync of the same file: %.2f (goal: at most 1.5)\n",
                    revise->second / dd->second);
    }
    const auto dryRun = reporter.realTime.find("BM_DryRunFont");
    if (revise != reporter.realTime.end() && dryRun != reporter.realTime.end() && revise->second > 0) {
        std::printf("DryRunFont / ReviseFont: %.2f (goal: at most 1.1)\n", dryRun->second / revise->second);
    }
    const auto signedRevise = reporter.realTime.find("BM_ReviseFontSigned");
    const auto hash = reporter.realTime.find("BM_Sha256OfFont");
    if (revise != reporter.realTime.end() && signedRevise != reporter.realTime.end() &&
        hash != reporter.realTime.end() && revise->second > 0) {
        std::printf("ReviseFont with a signed manifest / without: %.2f (the difference: %.2f SHA-256 passes "
                    "over the font; goal: at most about 1)\n",
                    signedRevise->second / revise->second,
                    hash->second > 0 ? (signedRevise->second - revise->second) / hash->second : 0.0);
    }
    const auto bombRevise = reporter.realTime.find("BM_ReviseFontCopyBomb");
    if (revise != reporter.realTime.end() && bombRevise != reporter.realTime.end() && revise->second > 0) {
        std::printf("ReviseFont with 10,000 whole-table copies / with the font's own revision file: %.2f "
                    "(goal: at most 2)\n",
                    bombRevise->second / revise->second);
    }
    if (g_peakRatio > 0) {
        std::printf("peak heap of one ReviseFont: %.2f x the font size (goal: at most 2.5)\n", g_peakRatio);
    }
    kanafix::catalog::RevisionCatalog::Release();
    return 0;
}

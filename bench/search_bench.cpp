// The font search over a large tree against `find ROOT -name 'N-QRZ*'` on
// the same tree, in the same run, with a warm cache. The tree holds about
// 300,000 files in about 30,000 folders; a handful of the files carry the
// prefix and some of those match a target name. Prints the ratios of the
// two medians at the end, of the elapsed time and of the processor time
// (user + system) each walk took (goal: at most 1.1). On a busy machine the
// processor-time ratio is the steadier of the two.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "catalog/revision_catalog.h"
#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using kanafix::catalog::RevisionCatalog;
namespace kt = kanafix::testing;

constexpr int kTopFolders = 30;
constexpr int kMiddleFolders = 10;     // per top folder
constexpr int kLeafFolders = 100;      // per middle folder
constexpr int kFilesPerLeaf = 10;

struct Tree {
    kt::TempDir temp;
    std::string root;  // the searched folder, ending with '/'
    std::string host;
    size_t folders = 0;
    size_t files = 0;
};

Tree* g_tree = nullptr;

void Touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(fd);
}

void MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

void BuildTree(Tree& tree) {
    tree.root = tree.temp.MakeFolder("root");
    tree.host = tree.temp.MakeFolder("host");
    tree.temp.Write("host/N-QRZabc.bin", kt::BuildRevisionFile({}));
    tree.temp.Write("host/N-QRZdef.bin", kt::BuildRevisionFile({}));

    char name[64];
    for (int top = 0; top < kTopFolders; ++top) {
        std::snprintf(name, sizeof name, "vendor%02d/", top);
        const std::string topPath = tree.root + name;
        MakeFolder(topPath);
        ++tree.folders;
        for (int middle = 0; middle < kMiddleFolders; ++middle) {
            std::snprintf(name, sizeof name, "family-%d/", middle);
            const std::string middlePath = topPath + name;
            MakeFolder(middlePath);
            ++tree.folders;
            for (int leaf = 0; leaf < kLeafFolders; ++leaf) {
                std::snprintf(name, sizeof name, "style_%03d/", leaf);
                const std::string leafPath = middlePath + name;
                MakeFolder(leafPath);
                ++tree.folders;
                for (int file = 0; file < kFilesPerLeaf; ++file) {
                    std::snprintf(name, sizeof name, "glyphs-%03d-%d.dat", leaf, file);
                    Touch(leafPath + name);
                    ++tree.files;
                }
            }
        }
    }

    // The candidates: eligible fonts under both target names, a font too new
    // for its revision, and prefixed files that match no target.
    const kt::Bytes font = kt::SampleFont();
    kt::SampleFontOptions tooNew;
    tooNew.fontRevision = 0x00020000;
    const std::vector<std::pair<std::string, kt::Bytes>> candidates = {
        {"root/vendor03/family-1/style_010/N-QRZabc.otf", font},
        {"root/vendor17/family-4/style_077/N-QRZabc.otf", font},
        {"root/vendor29/family-9/style_099/N-QRZdef.otf", font},
        {"root/vendor08/family-2/style_050/N-QRZdef.otf", kt::SampleFont(tooNew)},
        {"root/vendor11/family-0/style_000/N-QRZxyz.otf", font},
        {"root/vendor22/family-5/style_031/N-QRZnotes.txt", kt::Text("not a font")},
    };
    for (const auto& [relative, bytes] : candidates) {
        tree.temp.Write(relative, bytes);
        ++tree.files;
    }
}

int NoProgress(const kanafix::catalog::SearchEvent&, void*) {
    return 0;
}

double Milliseconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

double ProcessCpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
}

void BM_SearchInstalledFonts(benchmark::State& state) {
    kt::FakeMachine fake;
    fake.drives = std::vector<kanafix::platform::Drive>{
        {g_tree->root, kanafix::platform::DriveType::Fixed}};
    kanafix::platform::ScopedMachine scoped(fake);
    RevisionCatalog& catalog = RevisionCatalog::InstanceForHost(g_tree->host);
    double cpu = 0;
    for (auto _ : state) {
        catalog.foundFonts.clear();
        const double before = ProcessCpuMs();
        catalog.SearchInstalledFonts(NoProgress, nullptr);
        cpu += ProcessCpuMs() - before;
        benchmark::DoNotOptimize(catalog.foundFonts.data());
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    if (catalog.FoundFontCount() != 3) {
        state.SkipWithError("the search did not find the three eligible fonts");
    }
    state.counters["found"] = static_cast<double>(catalog.FoundFontCount());
    RevisionCatalog::Release();
}

// Runs find once; returns the processor time it took.
double RunFind() {
    const std::string root = g_tree->root.substr(0, g_tree->root.size() - 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"find", root, "-name", "N-QRZ*"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("find");
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    return Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
}

void BM_Find(benchmark::State& state) {
    double cpu = 0;
    for (auto _ : state) {
        cpu += RunFind();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_SearchInstalledFonts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(7);
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(7);

// Keeps the elapsed and the processor time per iteration of every
// repetition, by benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, std::vector<double>> cpuTimes;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
                const auto cpu = run.counters.find("cpu_ms");
                if (cpu != run.counters.end()) {
                    cpuTimes[run.run_name.function_name].push_back(cpu->second.value);
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The two walks alternate, so a change in the machine's load touches both.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Tree tree;
    g_tree = &tree;
    std::fprintf(stderr, "building the tree ...\n");
    BuildTree(tree);
    std::fprintf(stderr, "%zu files in %zu folders under %s\n", tree.files, tree.folders,
                 tree.root.c_str());
    // Warm the cache with both walks before anything is timed.
    RunFind();
    RunFind();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double search = Median(reporter.times["BM_SearchInstalledFonts"]);
    const double find = Median(reporter.times["BM_Find"]);
    const double searchCpu = Median(reporter.cpuTimes["BM_SearchInstalledFonts"]);
    const double findCpu = Median(reporter.cpuTimes["BM_Find"]);
    if (search > 0 && find > 0 && searchCpu > 0 && findCpu > 0) {
        std::printf("elapsed: search %.1f ms, find %.1f ms, search / find = %.3f (goal <= 1.1)\n",
                    search, find, search / find);
        std::printf("processor: search %.1f ms, find %.1f ms, search / find = %.3f\n", searchCpu,
                    findCpu, searchCpu / findCpu);
    }
    benchmark::Shutdown();
    return 0;
}

// `kanafix-tool search` over a large tree against `find ROOT -name 'N-QRZ*'`
// and, where installed, fd (Debian's fd-find, run as fdfind) on the same
// tree, with a warm cache. The tree holds about 300,000 files in about
// 30,000 folders; a handful of the files carry the prefix and some of those
// match a target name. The three walks take turns, run after run, so a
// change in the machine's load touches each alike; the medians of the
// elapsed time and of the processor time (user + system, all threads) of
// each are printed, with the ratios to find's (goals: elapsed at most 0.6,
// processor time at most 0.7). On a busy machine the processor time is the
// steadier of the two.
//
// search_bench [RUNS]   (default 9)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/font_builder.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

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

double Milliseconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

struct Timing {
    double elapsedMs = 0;
    double cpuMs = 0;  // user + system of the program and all its threads
    size_t lines = 0;  // lines it printed: the files it found
};

// Runs `args` with its output read into a pipe (counted as lines) and its
// errors thrown away; exits when the program cannot be started or fails.
Timing Run(std::vector<std::string> args) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    Timing timing;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        timing.lines += static_cast<size_t>(std::count(buffer, buffer + got, '\n'));
    }
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    timing.elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    timing.cpuMs = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    return timing;
}

bool Installed(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct Walker {
    const char* name;
    std::vector<std::string> args;
    size_t expectedLines;
    std::vector<double> elapsed;
    std::vector<double> cpu;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    Tree tree;
    std::fprintf(stderr, "building the tree ...\n");
    BuildTree(tree);
    std::fprintf(stderr, "%zu files in %zu folders under %s\n", tree.files, tree.folders, tree.root.c_str());
    const std::string root = tree.root.substr(0, tree.root.size() - 1);

    std::vector<Walker> walkers = {
        // The three eligible fonts, one line each.
        {"kanafix-tool search", {KANAFIX_TOOL_PATH, "search", "-q", "--host", tree.host, root}, 3, {}, {}},
        // Every file with the prefix.
        {"find", {"find", root, "-name", "N-QRZ*"}, 6, {}, {}},
    };
    if (Installed("fdfind")) {
        // Unrestricted: hidden files and ignore files count for nothing, as for find.
        walkers.push_back({"fd", {"fdfind", "-u", "--glob", "N-QRZ*", root}, 6, {}, {}});
    } else {
        std::fprintf(stderr, "fd (fdfind, Debian's fd-find) is not installed: compared with find only\n");
    }

    // Warm the cache before anything is timed.
    for (Walker& walker : walkers) {
        Run(walker.args);
    }
    for (int run = 0; run < runs; ++run) {
        for (Walker& walker : walkers) {
            const Timing timing = Run(walker.args);
            if (timing.lines != walker.expectedLines) {
                std::fprintf(stderr, "%s printed %zu lines, not %zu\n", walker.name, timing.lines,
                             walker.expectedLines);
                return 1;
            }
            walker.elapsed.push_back(timing.elapsedMs);
            walker.cpu.push_back(timing.cpuMs);
        }
    }

    const double findElapsed = Median(walkers[1].elapsed);
    const double findCpu = Median(walkers[1].cpu);
    std::printf("medians of %d interleaved runs over %zu files in %zu folders:\n", runs, tree.files, tree.folders);
    for (const Walker& walker : walkers) {
        const double elapsed = Median(walker.elapsed);
        const double cpu = Median(walker.cpu);
        std::printf("  %-20s elapsed %7.1f ms (%.3f x find)   processor %7.1f ms (%.3f x find)\n", walker.name,
                    elapsed, elapsed / findElapsed, cpu, cpu / findCpu);
    }
    std::printf("goal for kanafix-tool search: elapsed <= 0.6 x find, processor <= 0.7 x find\n");
    return 0;
}

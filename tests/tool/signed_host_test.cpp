// A signed host folder end to end, with the built tool: the bundled sample's
// signed folder revises, and each way of breaking the trust (a flipped bit in
// a revision file, the manifest or the signature, a revision file swapped for
// another listed one, an unlisted revision file, an installed copy with one
// changed table byte, a folder signed by a key the build does not trust, a
// missing signature) is refused with the reason named and the installed font
// left as it was. Also seal, verify and apply --manifest.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/samples_folder.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "tool/tool_runner.h"
#ifndef _WIN32
#include "tool/pseudo_terminal.h"
#endif

namespace kanafix::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kRegular[] = "N-QRZTorivane-Regular";
constexpr char kBold[] = "N-QRZTorivane-Bold";

// A P-256 key no build trusts (for tests only).
constexpr char kOtherKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgI9OB26HA73dPFkQG\n"
    "gqROCNY8AMcnHldUQJTWQrmud1GhRANCAAR/hkcnbR85khh8AIS/UDDc7tRA5a/9\n"
    "939jgl7qPhSpMnytkGB2ED1HncL82x8lwAHK5heYFBETowIoVi3Xx0Ye\n"
    "-----END PRIVATE KEY-----\n";

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void FlipBit(const std::string& path, size_t at) {
    Bytes bytes = ReadFileBytes(path);
    bytes.at(at) ^= 0x10;
    WriteFileBytes(path, bytes);
}

DirectoryEntry FindTable(const Bytes& font, const std::string& tag) {
    for (const DirectoryEntry& entry : ReadDirectory(font)) {
        if (entry.tag == tag) {
            return entry;
        }
    }
    return {};
}

// A copy of the sample's signed host folder and a root holding its
// installed Regular face (and, on request, its Bold face).
struct SignedSample {
    TempDir dir;
    std::string host = dir.MakeFolder("host");
    std::string root = dir.MakeFolder("root");
    std::string font = root + "/" + kRegular + ".otf";

    std::string bold = root + "/" + kBold + ".otf";

    explicit SignedSample(bool withBold = false) {
        for (const auto& entry : fs::directory_iterator(SamplesFolder() + "host")) {
            fs::copy_file(entry.path(), fs::path(host) / entry.path().filename());
        }
        fs::copy_file(SamplesFolder() + "installed/" + kRegular + ".otf", font);
        if (withBold) {
            fs::copy_file(SamplesFolder() + "installed/" + kBold + ".otf", bold);
        }
    }
    std::string Host(const std::string& name) const { return host + "/" + name; }
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SignedHost, EachBreakOfTrustIsRefusedWithItsReasonAndNothingWritten) {
#ifndef _WIN32
    if (::geteuid() != 0) {
        GTEST_SKIP() << "revise changes fonts only with administrator rights";
    }
#endif
    struct Case {
        const char* what;
        std::function<void(SignedSample&)> damage;
        int exitCode;
        const char* reason;  // in the tool's standard error
    };
    const std::string regularFile = std::string(kRegular) + ".krv";
    const Case cases[] = {
        {"a good signed folder revises", [](SignedSample&) {}, 0, nullptr},
        {"a flipped bit in the revision file",
         [&](SignedSample& s) { FlipBit(s.Host(regularFile), 900); }, 23, "its SHA-256 differs"},
        {"a flipped bit in the revision file's header",
         [&](SignedSample& s) { FlipBit(s.Host(regularFile), 10); }, 23, "its SHA-256 differs"},
        {"a flipped bit in the manifest",
         [](SignedSample& s) { FlipBit(s.Host("kanafix-manifest.txt"), 300); }, 22, "kanafix-manifest.txt"},
        {"a flipped bit in the signature",
         [](SignedSample& s) { FlipBit(s.Host("kanafix-manifest.sig"), 20); }, 22,
         "the signature does not match the manifest"},
        {"no signature", [](SignedSample& s) { fs::remove(s.Host("kanafix-manifest.sig")); }, 22,
         "no signature file"},
        {"a revision file swapped for another listed one",
         [&](SignedSample& s) {
             // Removed first: overwriting copies fail in the Windows runtime's library.
             fs::remove(s.Host(regularFile));
             fs::copy_file(s.Host(std::string(kBold) + ".krv"), s.Host(regularFile));
         },
         23, "its SHA-256 differs"},
        {"an unlisted revision file",
         [&](SignedSample& s) {
             fs::rename(s.Host(regularFile), s.Host(std::string(kRegular) + ".bin"));
         },
         23, "not listed in the signed manifest"},
        {"an installed copy with one changed table byte",
         [](SignedSample& s) {
             Bytes font = ReadFileBytes(s.font);
             const DirectoryEntry gsub = FindTable(font, "GSUB");
             font.at(gsub.offset + gsub.length - 1) ^= 0x01;
             WriteFileBytes(s.font, font);
         },
         1, "not the one the signed manifest pins"},
#ifndef _WIN32  // only the Linux build seals
        {"a folder signed with a key the build does not trust",
         [](SignedSample& s) {
             const std::string key = s.dir.Write("other.pem", std::string(kOtherKey));
             const ToolResult sealed =
                 RunTool(s.dir, {"seal", "--key", key, "--fonts", SamplesFolder() + "revised", s.host});
             ASSERT_EQ(sealed.exitCode, 0) << sealed.err;
         },
         22, "a key this build does not trust"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SignedSample sample;
        c.damage(sample);
        const Bytes before = ReadFileBytes(sample.font);
        const ToolResult result = RunTool(sample.dir, {"revise", "--yes", "--json", "--host", sample.host, sample.root});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        if (c.reason == nullptr) {
            EXPECT_NE(ReadFileBytes(sample.font), before);
            EXPECT_TRUE(JsonHolds(sample.dir, result.out,
                                  "d['verified'] and d['fonts'][0]['verified'] and d['hostProblems'] == []"))
                << result.out;
        } else {
            EXPECT_TRUE(Contains(result.err, c.reason)) << result.err;
            EXPECT_EQ(ReadFileBytes(sample.font), before);
        }
    }
}

// A listed revision file withheld or changed: search and revise name it and
// list it in hostProblems, the other font is still revised, and the exit
// code is 23 (never 0, and never 14 "nothing to do").
TEST(SignedHost, AListedFileWithheldOrChangedGives23AndTheOtherFontsAreStillRevised) {
#ifndef _WIN32
    if (::geteuid() != 0) {
        GTEST_SKIP() << "revise changes fonts only with administrator rights";
    }
#endif
    const std::string boldFile = std::string(kBold) + ".krv";
    struct Case {
        const char* what;
        std::function<void(SignedSample&)> damage;
        const char* problem;
        const char* reason;
    };
    const Case cases[] = {
        {"withheld", [&](SignedSample& s) { fs::remove(s.Host(boldFile)); }, "missing",
         "listed in the signed manifest, but missing"},
        {"a flipped bit", [&](SignedSample& s) { FlipBit(s.Host(boldFile), 900); }, "not-as-listed",
         "its SHA-256 differs"},
        {"no revision file any more", [&](SignedSample& s) { FlipBit(s.Host(boldFile), 0); }, "not-as-listed",
         "its SHA-256 differs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SignedSample sample(true);
        c.damage(sample);
        const std::string holds = "d['result']['exitCode'] == 23 and len(d['hostProblems']) == 1 and "
                                  "d['hostProblems'][0]['path'].endswith('" + boldFile + "') and "
                                  "d['hostProblems'][0]['problem'] == '" + c.problem + "'";
        ToolResult result = RunTool(sample.dir, {"search", "--json", "--host", sample.host, sample.root});
        EXPECT_EQ(result.exitCode, 23) << result.err;
        EXPECT_TRUE(Contains(result.err, boldFile + "': " + c.reason)) << result.err;
        EXPECT_TRUE(JsonHolds(sample.dir, result.out, holds + " and len(d['fonts']) == 1")) << result.out;

        const Bytes bold = ReadFileBytes(sample.bold);
        const Bytes regular = ReadFileBytes(sample.font);
        result = RunTool(sample.dir, {"revise", "--yes", "--json", "--quiet", "--host", sample.host, sample.root});
        EXPECT_EQ(result.exitCode, 23) << result.err;
        EXPECT_TRUE(Contains(result.err, boldFile + "': " + c.reason)) << result.err;
        EXPECT_TRUE(JsonHolds(sample.dir, result.out, holds + " and d['fonts'][0]['status'] == 'revised'"))
            << result.out;
        EXPECT_NE(ReadFileBytes(sample.font), regular);
        EXPECT_EQ(ReadFileBytes(sample.bold), bold);
    }
}

#ifndef _WIN32
// A revision file swapped after the catalogue checked it (while revise waits
// for its confirmation) is checked again as the engine reads it, before
// anything parses it: refused for the manifest's reason, naming the revision
// file, with the installed font never blamed nor changed.
TEST(SignedHost, ARevisionFileSwappedBeforeItIsReadIsRefusedBeforeItIsParsed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "revise changes fonts only with administrator rights";
    }
    const std::string regularFile = std::string(kRegular) + ".krv";
    struct Case {
        const char* what;
        std::function<Bytes()> swapIn;
    };
    const Case cases[] = {
        {"a malformed file", [] { return Text("KRVX but nothing a parser could take"); }},
        {"the other listed file", [] { return ReadFileBytes(SamplesFolder() + "host/" + kBold + ".krv"); }},
        {"the listed file and more",
         [&] {
             Bytes longer = ReadFileBytes(SamplesFolder() + "host/" + regularFile);
             longer.push_back(0);
             return longer;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SignedSample sample;
        const Bytes before = ReadFileBytes(sample.font);
        const TerminalAnswer answer{"Revise these 1 font(s) in place? [y/N]",
                                    [&] {
                                        fs::remove(sample.Host(regularFile));
                                        WriteFileBytes(sample.Host(regularFile), c.swapIn());
                                    },
                                    "y"};
        const TerminalResult result = RunToolOnTerminal({"revise", "--host", sample.host, sample.root}, 200, {}, &answer);
        EXPECT_EQ(result.exitCode, 23) << result.screen;
        EXPECT_TRUE(Contains(result.screen, "host/" + regularFile +
                                                "': it is not the revision file the host folder's signed manifest lists"))
            << result.screen;
        EXPECT_TRUE(Contains(result.screen, "Reading the revision file (" + regularFile + ") failed.")) << result.screen;
        EXPECT_FALSE(Contains(result.screen, "Reading the installed font")) << result.screen;
        EXPECT_FALSE(Contains(result.screen, "53-byte header")) << result.screen;
        EXPECT_EQ(ReadFileBytes(sample.font), before);
    }
}
#endif

TEST(SignedHost, VerifyNamesWhatHoldsFileByFile) {
    SignedSample sample;
    ToolResult result = RunTool(sample.dir, {"verify", "--host", sample.host});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "signed by sample-public-key.pem")) << result.out;
    EXPECT_TRUE(Contains(result.out, std::string(kRegular) + ".krv: verified")) << result.out;

    FlipBit(sample.Host(std::string(kBold) + ".krv"), 900);
    fs::copy_file(sample.Host(std::string(kBold) + ".krv"), sample.Host("N-QRZExtra.krv"));
    fs::remove(sample.Host(std::string(kRegular) + ".krv"));
    result = RunTool(sample.dir, {"verify", "--host", sample.host});
    EXPECT_EQ(result.exitCode, 23) << result.out;
    EXPECT_TRUE(Contains(result.out, std::string(kBold) + ".krv: its SHA-256 differs")) << result.out;
    EXPECT_TRUE(Contains(result.out, "N-QRZExtra.krv: it is not listed")) << result.out;
    EXPECT_TRUE(Contains(result.out, std::string(kRegular) + ".krv: listed in the signed manifest, but missing"))
        << result.out;

    fs::remove(sample.Host("kanafix-manifest.txt"));
    result = RunTool(sample.dir, {"verify", "--host", sample.host});
    EXPECT_EQ(result.exitCode, 22);
    EXPECT_TRUE(Contains(result.err, "has no manifest")) << result.err;
}

TEST(SignedHost, SealMakesAManifestThatVerifiesAndRefusesAFontThatIsNotTheResult) {
#ifdef _WIN32
    GTEST_SKIP() << "only the Linux build seals";
#endif
    SignedSample sample;
    fs::remove(sample.Host("kanafix-manifest.txt"));
    fs::remove(sample.Host("kanafix-manifest.sig"));
    const std::string key = SamplesFolder() + "keys/sample-signing-key.pem";
    ToolResult result = RunTool(sample.dir, {"seal", "--key", key, "--fonts", SamplesFolder() + "revised", sample.host});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The same manifest as the committed one, byte for byte.
    EXPECT_EQ(ReadFileBytes(sample.Host("kanafix-manifest.txt")),
              ReadFileBytes(SamplesFolder() + "host/kanafix-manifest.txt"));
    EXPECT_EQ(RunTool(sample.dir, {"verify", "--host", sample.host}).exitCode, 0);

    // The installed fonts are not what the revision files make: refused,
    // and nothing is written.
    fs::remove(sample.Host("kanafix-manifest.txt"));
    fs::remove(sample.Host("kanafix-manifest.sig"));
    result = RunTool(sample.dir, {"seal", "--key", key, "--fonts", SamplesFolder() + "installed", sample.host});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, "newFontLength")) << result.err;
    EXPECT_FALSE(fs::exists(sample.Host("kanafix-manifest.txt")));

    const std::string notKey = sample.dir.Write("not-a-key.pem", std::string("not a key\n"));
    result = RunTool(sample.dir, {"seal", "--key", notKey, "--fonts", SamplesFolder() + "revised", sample.host});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, "is not a P-256 private key")) << result.err;
    EXPECT_EQ(RunTool(sample.dir, {"seal", "--fonts", SamplesFolder() + "revised", sample.host}).exitCode, 64);
}

TEST(SignedHost, ApplyWithAManifestChecksTheRevisionFileAndTheResult) {
    SignedSample sample;
    const std::string manifest = sample.Host("kanafix-manifest.txt");
    const std::string out = sample.dir.Join("out.otf");
    const std::string revision = sample.Host(std::string(kRegular) + ".krv");
    ToolResult result = RunTool(sample.dir, {"apply", "--manifest", manifest, "-o", out, sample.font, revision});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(out));
    fs::remove(out);

    // Without --manifest any pair works; with it, a changed installed table
    // is refused (status 1) and a revision file not as listed too (7).
    Bytes font = ReadFileBytes(sample.font);
    const DirectoryEntry cmap = FindTable(font, "cmap");
    font.at(cmap.offset + 1) ^= 0x01;
    const std::string changed = sample.dir.Write("changed.otf", font);
    EXPECT_EQ(RunTool(sample.dir, {"apply", "-o", out, changed, revision}).exitCode, 0);
    fs::remove(out);
    result = RunTool(sample.dir, {"apply", "--manifest", manifest, "-o", out, changed, revision});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_FALSE(fs::exists(out));
    // A changed or malformed revision file gives the manifest's reason, not
    // the parser's: it is checked before it is parsed.
    const std::string malformed = sample.dir.Write("malformed.krv", std::string("not a revision file"));
    result = RunTool(sample.dir, {"apply", "--manifest", manifest, "-o", out, sample.font, malformed});
    EXPECT_EQ(result.exitCode, 7) << result.err;
    EXPECT_TRUE(Contains(result.err, "not listed in the signed manifest")) << result.err;
    fs::remove(revision);
    fs::copy_file(malformed, revision);
    result = RunTool(sample.dir, {"apply", "--manifest", manifest, "-o", out, sample.font, revision});
    EXPECT_EQ(result.exitCode, 7) << result.err;
    EXPECT_TRUE(Contains(result.err, "not the revision file the host folder's signed manifest lists")) << result.err;
    EXPECT_FALSE(Contains(result.err, "53-byte header")) << result.err;
    fs::remove(revision);
    fs::copy_file(SamplesFolder() + "host/" + kRegular + ".krv", revision);
    FlipBit(revision, 900);
    result = RunTool(sample.dir, {"apply", "--manifest", manifest, "-o", out, sample.font, revision});
    EXPECT_EQ(result.exitCode, 7) << result.err;
    EXPECT_TRUE(Contains(result.err, "not the revision file the host folder's signed manifest lists")) << result.err;
    FlipBit(manifest, 100);
    EXPECT_EQ(RunTool(sample.dir, {"apply", "--manifest", manifest, "-o", out, sample.font, revision}).exitCode, 22);
    EXPECT_FALSE(fs::exists(out));
}

TEST(SignedHost, AFolderWithoutAManifestIsUsedAndSaidToBeUnverified) {
    SignedSample sample;
    fs::remove(sample.Host("kanafix-manifest.txt"));
    fs::remove(sample.Host("kanafix-manifest.sig"));
    const ToolResult result = RunTool(sample.dir, {"search", "--json", "--host", sample.host, sample.root});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.err, "has no signed manifest: its revision files are not verified")) << result.err;
    EXPECT_TRUE(JsonHolds(sample.dir, result.out, "not d['verified'] and not d['fonts'][0]['verified']")) << result.out;
}

TEST(SignedHost, VersionNamesTheTrustedKeys) {
    TempDir dir;
    const ToolResult result = RunTool(dir, {"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(Contains(result.out, "sample-public-key.pem (SHA-256 of the key: "
                                     "0d5918facd82e1463521dc51e8eca27b37bcc4e3441b830b1c50d0ed6c089d91)"))
        << result.out;
    EXPECT_TRUE(Contains(result.out, "trusts only the bundled sample's test key")) << result.out;
}

}  // namespace
}  // namespace kanafix::testing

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

#include "platform/signing.h"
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

// The key id of the bundled sample's public test key.
const std::string kTestKeyId = "0d5918facd82e1463521dc51e8eca27b37bcc4e3441b830b1c50d0ed6c089d91";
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
         24, "not the one the signed manifest pins"},
#ifndef _WIN32  // only the Linux build seals
        {"a folder signed with a key the build does not trust",
         [](SignedSample& s) {
             const std::string key = s.dir.Write("other.pem", std::string(kOtherKey));
             const ToolResult sealed =
                 RunTool(s.dir, {"seal", "--key", key, "--fonts", SamplesFolder() + "revised", "--release", "1",
                                "--expires", "2099-12-31", s.host});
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
            // Revised with every check held, yet the sample's folder is
            // signed with the public test key: not called verified.
            EXPECT_NE(ReadFileBytes(sample.font), before);
            EXPECT_TRUE(Contains(result.err, "signed with the public test key: not verified")) << result.err;
            EXPECT_TRUE(JsonHolds(sample.dir, result.out,
                                  "not d['verified'] and d['testKey'] and not d['fonts'][0]['verified'] and d['hostProblems'] == []"))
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
    EXPECT_TRUE(Contains(result.out, "signed with the public test key: not verified (key " + kTestKeyId +
                                         ", sample-public-key.pem)"))
        << result.out;
    EXPECT_TRUE(Contains(result.out, std::string(kRegular) + ".krv: as signed with the public test key")) << result.out;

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
    const std::vector<std::string> releaseOptions{"--release", "1", "--expires", "2099-12-31"};
    const auto Seal = [&](const std::string& keyFile, const std::string& fonts) {
        std::vector<std::string> args{"seal", "--key", keyFile, "--fonts", fonts};
        args.insert(args.end(), releaseOptions.begin(), releaseOptions.end());
        args.push_back(sample.host);
        return RunTool(sample.dir, args);
    };
    ToolResult result = Seal(key, SamplesFolder() + "revised");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The same manifest as the committed one, byte for byte.
    EXPECT_EQ(ReadFileBytes(sample.Host("kanafix-manifest.txt")),
              ReadFileBytes(SamplesFolder() + "host/kanafix-manifest.txt"));
    EXPECT_EQ(RunTool(sample.dir, {"verify", "--host", sample.host}).exitCode, 0);

    // The installed fonts are not what the revision files make: refused,
    // and nothing is written.
    fs::remove(sample.Host("kanafix-manifest.txt"));
    fs::remove(sample.Host("kanafix-manifest.sig"));
    result = Seal(key, SamplesFolder() + "installed");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, "newFontLength")) << result.err;
    EXPECT_FALSE(fs::exists(sample.Host("kanafix-manifest.txt")));

    const std::string notKey = sample.dir.Write("not-a-key.pem", std::string("not a key\n"));
    result = Seal(notKey, SamplesFolder() + "revised");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, "is not a P-256 private key")) << result.err;
    EXPECT_EQ(RunTool(sample.dir, {"seal", "--fonts", SamplesFolder() + "revised", sample.host}).exitCode, 64);
}

TEST(SignedHost, SealWithOldFontsRefusesARevisedFontTheRevisionFileDoesNotMake) {
#ifdef _WIN32
    GTEST_SKIP() << "only the Linux build seals";
#endif
    // A revised Regular face with one GSUB byte changed: the same length, a
    // well-formed font, but not what the revision file makes of the old one.
    struct Case {
        const char* what;
        bool changeGsub;
        bool oldFonts;
        int exitCode;
    };
    const Case cases[] = {
        {"the vendor's revised fonts, checked against the old ones", false, true, 0},
        {"a changed revised font, unchecked", true, false, 0},
        {"a changed revised font, checked against the old ones", true, true, 1},
    };
    const std::string key = SamplesFolder() + "keys/sample-signing-key.pem";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SignedSample sample;
        fs::remove(sample.Host("kanafix-manifest.txt"));
        fs::remove(sample.Host("kanafix-manifest.sig"));
        const std::string revised = sample.dir.MakeFolder("revised");
        for (const char* face : {kRegular, kBold}) {
            fs::copy_file(SamplesFolder() + "revised/" + face + ".otf", revised + "/" + face + ".otf");
        }
        if (c.changeGsub) {
            const std::string regular = revised + "/" + kRegular + ".otf";
            Bytes font = ReadFileBytes(regular);
            const DirectoryEntry gsub = FindTable(font, "GSUB");
            font.at(gsub.offset + gsub.length - 1) ^= 0x01;
            WriteFileBytes(regular, font);
        }
        std::vector<std::string> args = {"seal",      "--key",     key,          "--fonts", revised,
                                         "--release", "1",         "--expires",  "2099-12-31", sample.host};
        if (c.oldFonts) {
            args.insert(args.begin() + 1, {"--old-fonts", SamplesFolder() + "installed"});
        }
        const ToolResult result = RunTool(sample.dir, args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(fs::exists(sample.Host("kanafix-manifest.txt")), c.exitCode == 0);
        if (c.exitCode != 0) {
            EXPECT_TRUE(Contains(result.err, "its table 'GSUB' (or the set of its tables) is not what the revision file "
                                             "makes from"))
                << result.err;
        }
    }
}

TEST(SignedHost, SealUnsignedWritesOnlyTheManifestForAnOutsideSigner) {
#ifdef _WIN32
    GTEST_SKIP() << "only the Linux build seals";
#else
    SignedSample sample;
    fs::remove(sample.Host("kanafix-manifest.txt"));
    fs::remove(sample.Host("kanafix-manifest.sig"));
    // The public key names the key; the private key is not given to seal.
    ToolResult result = RunTool(sample.dir, {"seal", "--unsigned", "--key", SamplesFolder() + "keys/sample-public-key.pem",
                                             "--fonts", SamplesFolder() + "revised", "--release", "1", "--expires",
                                             "2099-12-31", sample.host});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(fs::exists(sample.Host("kanafix-manifest.sig")));
    EXPECT_EQ(ReadFileBytes(sample.Host("kanafix-manifest.txt")),
              ReadFileBytes(SamplesFolder() + "host/kanafix-manifest.txt"));
    // Signed as the vendor's own signer would: a DER ECDSA signature of the
    // manifest's bytes with SHA-256.
    const std::string sign = "openssl dgst -sha256 -sign '" + SamplesFolder() + "keys/sample-signing-key.pem' -out '" +
                             sample.Host("kanafix-manifest.sig") + "' '" + sample.Host("kanafix-manifest.txt") + "'";
    ASSERT_EQ(std::system(sign.c_str()), 0);
    result = RunTool(sample.dir, {"verify", "--host", sample.host});
    EXPECT_EQ(result.exitCode, 0) << result.err;

    // A private key where the public one belongs is refused.
    result = RunTool(sample.dir, {"seal", "--unsigned", "--key", SamplesFolder() + "keys/sample-signing-key.pem",
                                  "--fonts", SamplesFolder() + "revised", "--release", "1", "--expires", "2099-12-31",
                                  sample.host});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, "is not a P-256 public key")) << result.err;
#endif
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

TEST(SignedHost, AnUnsignedOrTestKeyFolderIsUsedAndSaidToBeUnverifiedEvenWhenQuiet) {
    struct Case {
        const char* what;
        bool keepManifest;
        const char* warning;
        std::string json;  // holds of the JSON report
    };
    const Case cases[] = {
        {"no manifest", false, "has no signed manifest: its revision files are not verified",
         "not d['verified'] and not d['testKey'] and d['signer'] is None and not d['fonts'][0]['verified']"},
        {"signed with the public test key", true, "is signed with the public test key: not verified",
         "not d['verified'] and d['testKey'] and d['signer'] == {'keyId': '" + kTestKeyId +
             "', 'keyFile': 'sample-public-key.pem'} and not d['fonts'][0]['verified']"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SignedSample sample;
        if (!c.keepManifest) {
            fs::remove(sample.Host("kanafix-manifest.txt"));
            fs::remove(sample.Host("kanafix-manifest.sig"));
        }
        for (const bool quiet : {false, true}) {
            std::vector<std::string> args = {"search", "--json", "--host", sample.host, sample.root};
            if (quiet) {
                args.insert(args.begin() + 1, "-q");
            }
            const ToolResult result = RunTool(sample.dir, args);
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_TRUE(Contains(result.err, c.warning)) << "quiet " << quiet << ": " << result.err;
            EXPECT_TRUE(JsonHolds(sample.dir, result.out, c.json)) << result.out;
        }
    }
}

// The release this machine has applied, as the tool's runs in `dir` keep it.
std::string StateFile(const TempDir& dir) {
    return dir.Join("machine-state") + "/state";
}

TEST(SignedHost, AnOlderReleaseIsRefusedAndOnlyTheExplicitOptionLowersTheRecord) {
#ifndef _WIN32
    if (::geteuid() != 0) {
        GTEST_SKIP() << "revise changes fonts only with administrator rights";
    }
#endif
    SignedSample sample;  // release 1
    sample.dir.Write("machine-state/state", std::string("release 2\n"));
    const Bytes original = ReadFileBytes(sample.font);
    const std::vector<std::string> revise{"revise", "--yes", "--host", sample.host, sample.root};

    ToolResult result = RunTool(sample.dir, revise);
    EXPECT_EQ(result.exitCode, 22) << result.err;
    EXPECT_TRUE(Contains(result.err, "release 1 is older than release 2 applied on this machine")) << result.err;
    EXPECT_EQ(ReadFileBytes(sample.font), original);
    result = RunTool(sample.dir, {"verify", "--host", sample.host});
    EXPECT_EQ(result.exitCode, 22);
    EXPECT_TRUE(Contains(result.err, "release 1 is older than release 2")) << result.err;

    // A dry run with the option checks, and records nothing.
    result = RunTool(sample.dir, {"revise", "--dry-run", "--allow-older-release", "--host", sample.host, sample.root});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(FileText(StateFile(sample.dir)), "release 2\n");
    EXPECT_EQ(ReadFileBytes(sample.font), original);

    // The administrator's explicit choice applies it and lowers the record.
    std::vector<std::string> allowed = revise;
    allowed.insert(allowed.begin() + 1, "--allow-older-release");
    result = RunTool(sample.dir, allowed);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(ReadFileBytes(sample.font), original);
    EXPECT_EQ(FileText(StateFile(sample.dir)), "release 1\n");

    // The same release again is no older: taken without the option.
    fs::remove(sample.font);
    WriteFileBytes(sample.font, original);
    result = RunTool(sample.dir, revise);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(FileText(StateFile(sample.dir)), "release 1\n");
    result = RunTool(sample.dir, {"verify", "--json", "--host", sample.host});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(JsonHolds(sample.dir, result.out,
                          "d['release'] == {'number': 1, 'expires': '2099-12-31', 'applied': 1}"))
        << result.out;
}

TEST(SignedHost, AFailedRevisionRecordsNoRelease) {
#ifndef _WIN32
    if (::geteuid() != 0) {
        GTEST_SKIP() << "revise changes fonts only with administrator rights";
    }
#endif
    SignedSample sample;
    Bytes font = ReadFileBytes(sample.font);
    const DirectoryEntry gsub = FindTable(font, "GSUB");
    font.at(gsub.offset + gsub.length - 1) ^= 0x01;  // the result is not what the manifest pins
    WriteFileBytes(sample.font, font);
    const ToolResult result = RunTool(sample.dir, {"revise", "--yes", "--host", sample.host, sample.root});
    EXPECT_EQ(result.exitCode, 24) << result.err;  // the font failed; the run went on
    EXPECT_FALSE(fs::exists(StateFile(sample.dir)));
}

#ifndef _WIN32  // only the Linux build signs
TEST(SignedHost, AnExpiredManifestIsRefusedAndSealTakesOnlyAReleaseAndADayToCome) {
    SignedSample sample;
    const std::string key = SamplesFolder() + "keys/sample-signing-key.pem";
    std::string text = FileText(sample.Host("kanafix-manifest.txt"));
    const size_t at = text.find("expires 2099-12-31\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 18, "expires 2020-02-29");
    const std::string keyPem = FileText(key);
    std::vector<uint8_t> signature;
    std::vector<uint8_t> publicKey;
    ASSERT_EQ(platform::SignP256Sha256(Bytes(text.begin(), text.end()), keyPem, signature, publicKey),
              platform::SignStatus::Ok);
    fs::remove(sample.Host("kanafix-manifest.txt"));
    fs::remove(sample.Host("kanafix-manifest.sig"));
    sample.dir.Write("host/kanafix-manifest.txt", text);
    sample.dir.Write("host/kanafix-manifest.sig", signature);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"verify", "--host", sample.host},
          std::vector<std::string>{"search", "--host", sample.host, sample.root}}) {
        const ToolResult result = RunTool(sample.dir, args);
        EXPECT_EQ(result.exitCode, 22) << args[0];
        EXPECT_TRUE(Contains(result.err, "the signed manifest expired on 2020-02-29")) << result.err;
    }

    const std::vector<std::string> seal{"seal", "--key", key, "--fonts", SamplesFolder() + "revised"};
    const struct {
        const char* release;
        const char* expires;
    } refused[] = {{"0", "2099-12-31"}, {"01", "2099-12-31"}, {"1000000000000000000", "2099-12-31"},
                   {"x", "2099-12-31"}, {"1", "2020-02-29"}, {"1", "2099-02-29"}, {"1", "31.12.2099"}};
    for (const auto& c : refused) {
        std::vector<std::string> args = seal;
        args.insert(args.end(), {"--release", c.release, "--expires", c.expires, sample.host});
        const ToolResult result = RunTool(sample.dir, args);
        EXPECT_EQ(result.exitCode, 64) << c.release << " " << c.expires;
        EXPECT_TRUE(Contains(result.err, "--release N")) << result.err;
    }
    std::vector<std::string> args = seal;
    args.insert(args.end(), {"--release", "7", "--expires", "2099-12-31", sample.host});
    ASSERT_EQ(RunTool(sample.dir, args).exitCode, 0);
    const ToolResult verified = RunTool(sample.dir, {"verify", "--host", sample.host});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_TRUE(Contains(verified.out, "release 7, expires after 2099-12-31 (UTC); release applied on this machine: none"))
        << verified.out;
}
#endif

TEST(SignedHost, VersionNamesTheTrustedKeys) {
    TempDir dir;
    const ToolResult result = RunTool(dir, {"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(Contains(result.out, "sample-public-key.pem (the public test key) (SHA-256 of the key: " + kTestKeyId +
                                         ")"))
        << result.out;
    EXPECT_TRUE(Contains(result.out, "Test build: not for release.")) << result.out;
    EXPECT_TRUE(Contains(result.out, "trusts only the bundled sample's test key")) << result.out;
}

}  // namespace
}  // namespace kanafix::testing

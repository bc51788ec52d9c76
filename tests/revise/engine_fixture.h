// Shared set-up for the engine tests: a standard pair of an installed font
// and its revised form, a progress recorder that can ask to stop at a given
// step, and a fixture that installs the font, its revision file and the
// catalogue in a temporary folder with a fake clock, random values and
// temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalog/revision_catalog.h"
#include "platform/platform.h"
#include "revise/progress_report.h"
#include "revise/revision_status.h"
#include "support/fake_platform.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"

namespace kanafix::testing {

// The installed font, the vendor's revised font and what the engine must make
// of them: the revised font carrying the installed copy's record 13 strings.
// Another content seed and font revision change every table; the serials
// have the same length, so the expected font can be built directly.
struct FontPair {
    Bytes installed;
    Bytes vendorRevised;
    Bytes expected;
    Bytes revision;
};

inline SampleFontOptions InstalledOptions() {
    SampleFontOptions options;
    options.serial = "SN-00001";
    return options;
}

inline SampleFontOptions RevisedOptions(const std::string& serial) {
    SampleFontOptions options;
    options.fontRevision = 0x00020000;
    options.contentSeed = 2;
    options.serial = serial;
    return options;
}

inline FontPair StandardPair() {
    FontPair pair;
    pair.installed = SampleFont(InstalledOptions());
    pair.vendorRevised = SampleFont(RevisedOptions("SN-77777"));
    pair.expected = SampleFont(RevisedOptions("SN-00001"));
    pair.revision = BuildRevisionFile(RevisionBetween(pair.installed, pair.vendorRevised));
    return pair;
}

// What the engine gets for the font at `path`: the catalogue's entry for its
// name, the folder not checked (the search did not see it).
inline revise::RevisionTarget TargetForPath(const std::string& path) {
    catalog::FoundFont font;
    std::snprintf(font.path, sizeof font.path, "%s", path.c_str());
    return catalog::RevisionCatalog::Instance().MakeRevisionTarget(font);
}

struct Report {
    int overall = 0;
    int current = 0;
    std::string line1;
    std::string line2;
};

// Records every report; asks to stop at the step `stopAt` (a currentPercent).
// Reports made without a context (no log to record them) are recorded in
// `withoutContext` instead.
struct ProgressLog {
    std::vector<Report> reports;
    int stopAt = -1;

    static inline std::vector<int> withoutContext;

    // Records each report in the wizard's words.
    static int Callback(const revise::ProgressEvent& event, void* context) {
        if (context == nullptr) {
            withoutContext.push_back(event.currentPercent);
            return 0;
        }
        auto* log = static_cast<ProgressLog*>(context);
        const revise::ProgressLines lines = revise::ProgressTexts(event);
        log->reports.push_back({event.overallPercent, event.currentPercent, lines.line1, lines.line2});
        return event.currentPercent == log->stopAt ? 1 : 0;
    }

    std::vector<int> Currents() const {
        std::vector<int> out;
        for (const Report& report : reports) {
            out.push_back(report.current);
        }
        return out;
    }
};

// fonts/N-QRZabc.otf, its revision file host/N-QRZabc.bin, the catalogue
// built from host/, and a temporary folder tmp/ of its own.
class EngineTest : public ::testing::Test {
public:
    void SetUp() override {
        tempFolder = dir.MakeFolder("tmp");
        fake.tempFolder = tempFolder;
        fake.now = 1291161600;
        fake.randomValues = {17};
        scoped = std::make_unique<platform::ScopedMachine>(fake);
        pair = StandardPair();
    }

    void TearDown() override {
        catalog::RevisionCatalog::Release();
        scoped.reset();
    }

    // Writes the font and the revision file and builds the catalogue.
    void Install(const Bytes& font, const Bytes& revision) {
        fontPath = dir.Write("fonts/N-QRZabc.otf", font);
        revisionPath = dir.Write("host/N-QRZabc.bin", revision);
        catalog::RevisionCatalog::InstanceForHost(dir.Join("host"));
    }
    void Install() { Install(pair.installed, pair.revision); }

    // Names of the files in the temporary folder.
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(tempFolder)) {
            names.push_back(item.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    FakeMachine fake;
    std::unique_ptr<platform::ScopedMachine> scoped;
    std::string tempFolder;
    FontPair pair;
    std::string fontPath;
    std::string revisionPath;
};

}  // namespace kanafix::testing

// Where a revision puts a revised font: in place of the installed font, into
// an unnamed temporary file (the dry run), or nowhere (a report of what the
// revision would make). Every file is read back and its word sum compared
// before it counts as written.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/platform.h"

namespace kanafix::revise {

// The installed font a revision read: its held folder, its name there, and
// the file it was when it was loaded.
struct InstalledPlace {
    platform::OpenFolder& folder;
    const std::string& name;
    platform::FileIdentity identity;
};

class RevisedFontSink {
public:
    virtual ~RevisedFontSink() = default;
    // Puts `image`, whose whole words sum to `wholeWordSum`, made from the
    // font at `installed`. Ok, or another status with `failure` saying which
    // step failed where the system tells.
    virtual platform::FileStatus Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                                     const InstalledPlace& installed, platform::FileFailure& failure) = 0;
    // True when a successful Put has replaced the installed font.
    virtual bool ReplacesFont() const { return false; }
};

// Replaces the installed font in its held folder in one step, with the
// fixed time, when it is still the file loaded (ReplacedAtRestart for a
// font held open).
class InstallSink : public RevisedFontSink {
public:
    platform::FileStatus Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                             const InstalledPlace& installed, platform::FileFailure& failure) override;
    bool ReplacesFont() const override { return true; }
};

// An unnamed file in the temporary folder, gone when it is closed.
class TemporaryFileSink : public RevisedFontSink {
public:
    platform::FileStatus Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                             const InstalledPlace& installed, platform::FileFailure& failure) override;
};

// Nowhere: the revised font is made and dropped (what a revision would
// make, for a report that changes nothing and writes nothing).
class DropSink : public RevisedFontSink {
public:
    platform::FileStatus Put(std::span<const uint8_t> /*image*/, uint32_t /*wholeWordSum*/,
                             const InstalledPlace& /*installed*/, platform::FileFailure& /*failure*/) override {
        return platform::FileStatus::Ok;
    }
};

}  // namespace kanafix::revise

// Where the per-font worker puts a revised font: in place of the installed
// font, into an unnamed temporary file (the dry run), into an output file
// replaced atomically, or into memory. Every file is read back and its word
// sum compared before it counts as written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "revise/revision_status.h"

namespace kanafix::revise {

class RevisedFontSink {
public:
    virtual ~RevisedFontSink() = default;
    // Puts `image`, whose whole words sum to `wholeWordSum`. Ok, or another
    // status with `failure` saying which step failed where the system tells.
    virtual platform::FileStatus Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                                     platform::FileFailure& failure) = 0;
};

// Replaces `name` in a held folder in one step, with the fixed time, when it
// is still the file `expected` (ReplacedAtRestart for a font held open).
class InstallSink : public RevisedFontSink {
public:
    InstallSink(platform::OpenFolder& folder, const std::string& name, platform::FileIdentity expected)
        : folder_(folder), name_(name), expected_(expected) {}
    platform::FileStatus Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                             platform::FileFailure& failure) override;

private:
    platform::OpenFolder& folder_;
    const std::string& name_;
    platform::FileIdentity expected_;
};

// An unnamed file in the temporary folder, gone when it is closed.
class TemporaryFileSink : public RevisedFontSink {
public:
    platform::FileStatus Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                             platform::FileFailure& failure) override;
};

// The file at `path`, replaced atomically.
class OutputFileSink : public RevisedFontSink {
public:
    explicit OutputFileSink(const std::string& path) : path_(path) {}
    platform::FileStatus Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                             platform::FileFailure& failure) override;

private:
    const std::string& path_;
};

// A byte vector in memory.
class MemorySink : public RevisedFontSink {
public:
    explicit MemorySink(std::vector<uint8_t>& out) : out_(out) {}
    platform::FileStatus Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                             platform::FileFailure& failure) override;

private:
    std::vector<uint8_t>& out_;
};

}  // namespace kanafix::revise

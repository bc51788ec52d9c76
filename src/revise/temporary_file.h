// The temporary file a revision writes before it is copied over the
// installed font. Its name is the temporary folder followed at once by the
// decimal digits of the calendar time and of a random value 0 to 254
// ("%ld%ld"). The file is created exclusively (never through a symbolic
// link, readable by its owner only), so a file or link planted at the name
// is neither followed nor overwritten: the next random value is tried.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/platform.h"

namespace kanafix::revise {

// Names tried for one temporary file before giving up.
constexpr int kTemporaryNameTries = 100;

// folder + decimal time + decimal (random % 255).
std::string TemporaryFileName(const std::string& folder, int64_t time, int random);

struct TemporaryFile {
    std::string folder;    // ends with '/'
    int64_t time = 0;      // taken once, when the first name is made
    std::string path;      // the name in use
    bool created = false;  // this revision made the file: it must delete it

    // The first name: the system's temporary folder, the current time and the
    // next random value.
    static TemporaryFile Make();
    // A fixed name (tests and tools): a clash draws further names in the
    // same folder with the current time.
    static TemporaryFile At(const std::string& path);

    // Replaces `path` by the name made with the next random value.
    void DrawNextName();

    // Creates the file with `bytes`. On a clash the next name is drawn, up to
    // kTemporaryNameTries names. Ok sets `created`; any other result means no
    // file of ours exists.
    platform::FileStatus Create(std::span<const uint8_t> bytes);

    // Deletes the file if this revision created it.
    void Remove();
};

}  // namespace kanafix::revise

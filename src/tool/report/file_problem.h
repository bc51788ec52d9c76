// Why a file could not be used, in the user's language: the system's error
// text for an error number, and a look at a path that failed to be read.
#pragma once

#include <string>

#include "platform/file_types.h"
#include "tool/console.h"

namespace kanafix::tool {

// The text of an error a file service reported: its kind in Japanese when
// the user reads Japanese and the kind is a common one, else the system's
// own text (`systemText`), else the kind's text. With no kind (None),
// `systemText` is the service's own reason and is given as it is.
std::string ErrorText(const Console& console, platform::FileError error, const std::string& systemText);
// The error of `failure`, as above.
std::string ErrorText(const Console& console, const platform::FileFailure& failure);

// Why `path` cannot be read as a file: missing, a folder, permission
// denied, not a regular file. Asked after a read has failed, for the message.
std::string ReadProblem(const Console& console, const std::string& path);

// Why writing `path` may have failed: its folder missing or not a folder,
// the name taken by a folder or a link, else the folder not writable or the
// disk full. Asked after a write has failed, for the message.
std::string WriteProblem(const Console& console, const std::string& path);

}  // namespace kanafix::tool

// The highest signed release of a host folder that this machine has
// applied, kept in the machine's state file (platform/machine.h) as one
// line, "release N". A signed folder of a lower release is refused (no
// rollback) unless an administrator explicitly allows it; the number only
// ever goes up, except by that explicit choice.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_types.h"

namespace kanafix::manifest {

constexpr char kStateFileName[] = "state";

// The state file's path, for messages.
std::string StateFilePath();

// The release recorded (0 when none was); false with `failure` when the
// state file cannot be read, may be changed by others or is malformed.
bool ReadAppliedRelease(uint64_t& release, platform::FileFailure& failure);

// Records that `release` was applied: it replaces the recorded number when
// higher, or when lower and `allowLower` (the administrator's explicit
// choice). False with `failure` when the state could not be read or written.
bool RecordAppliedRelease(uint64_t release, bool allowLower, platform::FileFailure& failure);

}  // namespace kanafix::manifest

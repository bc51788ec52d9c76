// The operating-system layer, as three interfaces by what a test may
// replace, each reached through its accessor:
//   files.h    Files()    paths, held folders, install, copies, reads and writes
//   machine.h  Machine()  drives and types, executable path, version, rights,
//                         restart, clock, random numbers, temporary folder
//   process.h  Process()  run lock, single instance, Ctrl-C, terminal, sleep
// plus free helpers: paths.h (joining and splitting paths), console.h (the
// standard streams), hidden_names.h.
//
// A new operating-system service goes into the interface it belongs to (a
// virtual member there), then into each backend: posix/ (posix_platform.h)
// and win32/ (win32_platform.h). Code outside platform/ only calls the
// accessors; system_platform.h names the backend classes for tests.
//
// Tests play another machine by deriving from the real machine services and
// installing the result with ScopedReplacement (tests/support's fake
// machine). Files and folders run for real in temporary folders; a test
// replaces the process or file services only where it must (to stand in for
// Ctrl-C, to keep off the machine's own run lock, to watch what a search
// opens).
#pragma once

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace kanafix::platform {

namespace detail {
// The replacement of `Service` in force; null for the system's own.
template <class Service>
Service*& Replacement();
}  // namespace detail

// Installs a replacement of one interface (FileServices, MachineServices or
// ProcessServices) for its lifetime (tests only).
template <class Service>
class ScopedReplacement {
public:
    explicit ScopedReplacement(Service& replacement) : previous_(detail::Replacement<Service>()) {
        detail::Replacement<Service>() = &replacement;
    }
    ~ScopedReplacement() { detail::Replacement<Service>() = previous_; }
    ScopedReplacement(const ScopedReplacement&) = delete;
    ScopedReplacement& operator=(const ScopedReplacement&) = delete;

private:
    Service* previous_;
};

using ScopedFiles = ScopedReplacement<FileServices>;
using ScopedMachine = ScopedReplacement<MachineServices>;
using ScopedProcess = ScopedReplacement<ProcessServices>;

}  // namespace kanafix::platform

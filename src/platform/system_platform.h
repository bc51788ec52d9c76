// The service classes of the system this is built for, by one name each,
// for the accessors and for tests that derive from them (the fake machine)
// or run them directly.
#pragma once

#ifdef _WIN32
#include "platform/win32/win32_platform.h"
namespace kanafix::platform {
using SystemFiles = Win32Files;
using SystemMachine = Win32Machine;
using SystemProcess = Win32Process;
}
#else
#include "platform/posix/posix_platform.h"
namespace kanafix::platform {
using SystemFiles = PosixFiles;
using SystemMachine = PosixMachine;
using SystemProcess = PosixProcess;
}
#endif

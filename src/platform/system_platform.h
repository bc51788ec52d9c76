// The platform class of the system this is built for, by one name, for code
// that derives from it (tests that replace machine services).
#pragma once

#ifdef _WIN32
#include "platform/win32/win32_platform.h"
namespace kanafix::platform {
using SystemPlatform = Win32Platform;
}
#else
#include "platform/posix/posix_platform.h"
namespace kanafix::platform {
using SystemPlatform = PosixPlatform;
}
#endif

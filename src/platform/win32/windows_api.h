// windows.h as the backend includes it: the few macros that would rename
// our own members (DeleteFile, ReplaceFile) are taken away again; the
// backend calls the W functions by their full names.
#pragma once

#include <windows.h>

#undef DeleteFile
#undef ReplaceFile

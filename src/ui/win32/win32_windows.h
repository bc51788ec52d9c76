// The Windows headers as the Win32 backend uses them: wide-character API,
// common controls, and none of the macros that would rename members of the
// framework (LoadString, SetWindowText, GetWindowText).
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>
#include <commctrl.h>

#undef LoadString
#undef SetWindowText
#undef GetWindowText
#undef DeleteFile
#undef ReplaceFile

// What makes programs use fonts changed on disk: a restart, or on Linux also
// a rebuilt font cache.
#pragma once

#include <string>

#include "tool/console.h"

namespace kanafix::tool {

// The line after a run that changed fonts: `restored` for fonts put back
// from their copies, otherwise revised ones.
inline std::string RestartAdvice(const Console& console, bool restored) {
#ifdef _WIN32
    return restored ? console.Text("Restart the system so that programs use the restored fonts.\n",
                                   "元に戻したフォントを有効にするには、システムを再起動してください。\n")
                    : console.Text("No restart was requested. Restart the system so that programs use the "
                                   "revised fonts.\n",
                                   "再起動はしていません。改訂したフォントを有効にするには、"
                                   "システムを再起動してください。\n");
#else
    return restored ? console.Text("Restart the system, or run 'fc-cache -f', so that programs use the "
                                   "restored fonts.\n",
                                   "元に戻したフォントを有効にするには、システムを再起動するか、"
                                   "fc-cache -f を実行してください。\n")
                    : console.Text("No restart was requested. Restart the system, or run "
                                   "'fc-cache -f', so that programs use the revised fonts.\n",
                                   "再起動はしていません。改訂したフォントを有効にするには、"
                                   "システムを再起動するか、fc-cache -f を実行してください。\n");
#endif
}

}  // namespace kanafix::tool

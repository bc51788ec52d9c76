# Cross-compiling the Windows programs (64-bit) with mingw-w64 on Debian:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The -posix compilers: GoogleTest needs std::mutex and std::condition_variable,
# which the win32 thread model lacks. Everything is linked statically, so the
# programs run without any DLL of the toolchain beside them. Tests run under
# wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KANAFIX_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KANAFIX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KANAFIX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KANAFIX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KANAFIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Programs run under wine, in a prefix of the build's own (see the script).
set(KANAFIX_WINE_PREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "The wine prefix the Windows tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh;${KANAFIX_WINE_PREFIX};${CMAKE_SOURCE_DIR};${CMAKE_BINARY_DIR}")

# Cross-builds the Windows program on Debian with MinGW-w64 (64-bit only: 64-bit programs
# run under wine64 alone, 32-bit ones need a second architecture of packages).
#   cmake -S . -B build/windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix compilers, named outright: the -win32 variant has no std::thread or std::mutex,
# and installing it silently repoints the plain x86_64-w64-mingw32-g++ command.
set(VRU_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VRU_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VRU_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VRU_MINGW_TRIPLET}-windres)

# Headers and libraries come from the MinGW tree only; programs run on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VRU_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the test programs under Wine. The loader is named directly, since the wine
# front script warns about a missing 32-bit Wine unless WINEDEBUG silences it. The Wine
# prefix and its settings come from the environment (scripts/lib/wine.sh).
find_program(VRU_WINE_LOADER NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VRU_WINE_LOADER)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VRU_WINE_LOADER})
endif()

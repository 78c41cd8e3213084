# Windows (64-bit) programs from Linux with Debian's MinGW-w64 compiler
# (g++-mingw-w64-x86-64), run by wine (wine64) where CTest starts them. Only the
# file layer builds this way (no Qt for Windows here):
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#         -DMOSSGROVE_PLATFORM_ONLY=ON

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

# Headers and libraries from the MinGW tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime linked in, so wine needs no MinGW DLLs beside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian's wine64 installs its launcher outside the PATH.
find_program(MOSSGROVE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(MOSSGROVE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${MOSSGROVE_WINE})
endif()

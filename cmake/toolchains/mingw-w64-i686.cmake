# Cross build for i686 Windows with Debian's mingw-w64 (posix thread model, needed for
# std::thread and GoogleTest). The C and C++ runtimes are linked statically, so the executables
# need no DLL beyond Windows' own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KORVALEND_MINGW_PREFIX i686-w64-mingw32)

set(CMAKE_C_COMPILER ${KORVALEND_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVALEND_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVALEND_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVALEND_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

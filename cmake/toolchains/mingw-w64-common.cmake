# What both Windows cross builds share; the toolchain file of an architecture sets
# CMAKE_SYSTEM_PROCESSOR and KORVALEND_MINGW_PREFIX first. Debian's mingw-w64 with the posix
# thread model (needed for std::thread and GoogleTest); the C and C++ runtimes are linked
# statically, so the executables need no DLL beyond Windows' own.
set(CMAKE_SYSTEM_NAME Windows)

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

# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, for std::thread
# and std::mutex), programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(fw_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${fw_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${fw_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${fw_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${fw_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained programs: the C++ runtime and the thread library linked in, no DLLs to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and gtest_discover_tests run the programs through Wine, in a Wine prefix kept inside the
# build tree (the user's own ~/.wine stays untouched) whose COM ports are ours alone.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)

# Cross-compiling for 64-bit ARM Linux with Debian's cross compilers, against Debian's own
# arm64 packages unpacked into a folder of their own (scripts/arm64/build.sh), which
# SARTELO_ARM64_SYSROOT names. It is read from the environment so that try-compiles see it too.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT "$ENV{SARTELO_ARM64_SYSROOT}")

# Test programs run under qemu-user, with their loader and libraries from the same folder.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/qemu-run.sh" "$ENV{SARTELO_ARM64_SYSROOT}")

# Libraries, headers and CMake packages from the arm64 folder alone; programs run at build
# time (Qt's moc, rcc, uic and Linguist tools) from the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

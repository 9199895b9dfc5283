# arm64 (64-bit ARM: Raspberry Pi 3, 4 and 5 on a 64-bit system) by Debian's cross route:
#   cmake --workflow --preset arm64
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(HALVERN_TRIPLET aarch64-linux-gnu)
set(HALVERN_QEMU_NAME aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)

# armhf (32-bit ARM with hardware floating point: Raspberry Pi 2 and up on a 32-bit system)
# by Debian's cross route:
#   cmake --workflow --preset armhf
set(CMAKE_SYSTEM_PROCESSOR arm)
set(HALVERN_TRIPLET arm-linux-gnueabihf)
set(HALVERN_QEMU_NAME arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)

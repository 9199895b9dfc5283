# Debian's cross route, shared by the toolchain files beside it: the cross compiler of
# crossbuild-essential-ARCH, the libraries of the :ARCH packages (dpkg --add-architecture) in
# their multiarch folders, and the target's programs run by qemu-user. Each file sets
# HALVERN_TRIPLET and the processor, then includes this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${HALVERN_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${HALVERN_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${HALVERN_TRIPLET})
set(PKG_CONFIG_EXECUTABLE ${HALVERN_TRIPLET}-pkg-config CACHE FILEPATH "")

# No sysroot: the :ARCH libraries live in /usr/lib/TRIPLET beside the build machine's own,
# and the headers in /usr/include and /usr/include/TRIPLET. Programs are the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The tests run through the emulator: the target's loader and libraries are the multiarch
# ones installed with libc6:ARCH and libstdc++6:ARCH, so it needs no -L (the cross folder's
# loader beside the multiarch libc hangs every threaded program).
find_program(HALVERN_QEMU_USER NAMES qemu-${HALVERN_QEMU_NAME}-static qemu-${HALVERN_QEMU_NAME})
if(HALVERN_QEMU_USER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HALVERN_QEMU_USER})
endif()

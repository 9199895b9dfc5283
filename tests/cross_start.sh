#!/usr/bin/env bash
# A cross build's end-to-end script: the ARM programs start by binfmt_misc through qemu-user,
# as a person's shell starts them; where this machine has no such entry the script is skipped
# (77) and says why.
# Usage: cross_start.sh SCRIPT BIN_DIR
bin=$2
if ! "$bin/halvern-sim" --help >/dev/null 2>&1; then
  echo "SKIP: $bin/halvern-sim does not start here: the end-to-end scripts need qemu-user by" \
    "binfmt_misc (package qemu-user-static; update-binfmts --enable qemu-aarch64 or qemu-arm)"
  exit 77
fi
exec bash "$1" "$bin"

# shellcheck shell=bash
# What the virtual-machine scripts share, sourced after ../e2e/lib.sh: a QEMU guest running
# Debian's kernel (TCG) for the programs' architecture, the programs and tmux in an initramfs
# made here, halvern-sim on the host behind the guest's serial ports. x86-64 programs run in a
# PC on the host's own kernel:
#   ttyS0    the guest's kernel console, into $work/console.log
#   ttyS1    an emulated 16550 (the 8250 driver)
#   ttyUSB0  an emulated FTDI FT232 on xhci (ftdi_sio)
# arm64 programs run in QEMU's virt board (a Cortex-A72, as on a Raspberry Pi 4), on the host's
# kernel where the host is arm64, else on Debian's arm64 kernel with its arm64 busybox, tmux,
# bash and setpriv, fetched with apt-get download into $HALVERN_VM_CACHE (once):
#   hvc0     the guest's kernel console (virtio), into $work/console.log
#   ttyAMA0  the board's PL011, the Raspberry Pi's main UART (amba-pl011); port 16550 here
#            joined to the line by pl011_line.py (QEMU 7.2 passes neither its rate nor a
#            change of line on)
#   ttyUSB0  the FTDI adapter on xhci as above
# QEMU sets each host tty to the data rate the guest programs, so halvern-sim paces at it.
#   vm_needs                 skips the script (77) with the reason when QEMU or a kernel is missing
#   vm_serve PORT ARGS...    halvern-sim ARGS, paced, behind PORT (16550 or ftdi); while the
#                            guest runs, the port is moved onto it (the adapter unplugged and
#                            plugged back) and the simulator before it ends
#   vm_run GUEST_SCRIPT SECONDS   boots the guest, which runs GUEST_SCRIPT with bash (its
#                            output on stdout here) and powers off; the guest's status
#   vm_qmp COMMAND [ARGS_JSON]    a command to QEMU's monitor while the guest runs
# $work/share is the guest's /share: what the script puts there the guest reads.
# The guest script sources vm/guest.sh (its own helpers, the e2e helpers with bin=/halvern).
# It asks the host for something with `ask_host WORD...`: unplug and plug move the FTDI adapter
# (vm_unplug, vm_plug); any other word the script here answers in its function on_ask (WORD...).

vm_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
vm_kernel=
vm_version=
vm_modules_root=  # where the kernel's lib/modules is: / or the fetched packages' root
vm_userland=      # where the guest's busybox, tmux, bash and setpriv are: the host's, or fetched
declare -A vm_sim_pids=()
vm_qemu_extra=()  # more of QEMU's options (a trace, say)
mkdir -p "$work/share/out"  # what the guest gets (and the simulators' logs), and what it leaves

vm_skip() { echo "SKIP: $*"; exit 77; }

# The release a kernel image was built as, from its setup header (the version string's offset
# at 0x20E, counted from 0x200).
vm_image_version() {
  local offset
  offset=$(od -An -tu2 -j $((0x20E)) -N2 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$offset" ] || return 1
  dd if="$1" bs=1 skip=$((offset + 0x200)) count=128 2>/dev/null | tr '\0' '\n' | head -1 |
    cut -d' ' -f1
}

# The programs' architecture, from their ELF header's machine field.
vm_arch() {
  case $(od -An -tx1 -j 18 -N 2 "$bin/TRACEL20" 2>/dev/null | tr -d ' ') in
    3e00) echo x86_64 ;;
    b700) echo aarch64 ;;
    2800) echo arm ;;
    *) echo unknown ;;
  esac
}
vm_machine=$(vm_arch)
case $vm_machine in
  aarch64) vm_modules=(ftdi_sio xhci_pci virtio_pci 9p 9pnet_virtio virtio_console) ;;
  *) vm_modules=(ftdi_sio xhci_pci virtio_pci 9p 9pnet_virtio) ;;
esac

vm_needs() {
  needs tmux
  command -v python3 >/dev/null || vm_skip "python3 is missing (it speaks to QEMU's monitor)"
  command -v cpio >/dev/null || vm_skip "cpio is missing"
  case $vm_machine in
    x86_64) vm_needs_pc ;;
    aarch64) vm_needs_virt ;;
    *) vm_skip "no guest for $vm_machine programs (tests/vm has an x86-64 PC and an arm64 board)" ;;
  esac
  local module
  for module in "${vm_modules[@]}"; do
    modprobe -d "${vm_modules_root:-/}" -S "$vm_version" --show-depends "$module" >/dev/null 2>&1 ||
      vm_skip "kernel $vm_version has no module $module"
  done
}

vm_needs_pc() {
  command -v qemu-system-x86_64 >/dev/null || vm_skip "qemu-system-x86_64 is missing (package qemu-system-x86)"
  echo q | timeout 20 qemu-system-x86_64 -machine pc -accel tcg -nodefaults -no-user-config \
    -display none -monitor stdio -S >/dev/null 2>&1 ||
    vm_skip "qemu-system-x86_64 cannot start a machine here: $(timeout 20 qemu-system-x86_64 \
      -machine pc -accel tcg -nodefaults -no-user-config -display none -S -monitor none 2>&1 </dev/null | head -1)"
  if [ ! -x /bin/busybox ] || ldd /bin/busybox >/dev/null 2>&1; then
    vm_skip "no static busybox in /bin (package busybox-static)"
  fi
  local image
  for image in $(ls -1v /boot/vmlinuz-* 2>/dev/null | tac); do
    [ -r "$image" ] || continue
    vm_version=$(vm_image_version "$image") || continue
    if [ -d "/lib/modules/$vm_version/kernel" ]; then
      vm_kernel=$image
      break
    fi
  done
  [ -n "$vm_kernel" ] || vm_skip "no readable /boot/vmlinuz-* with its modules (package linux-image-amd64)"
}

vm_needs_virt() {
  command -v qemu-system-aarch64 >/dev/null || vm_skip "qemu-system-aarch64 is missing (package qemu-system-arm)"
  echo q | timeout 20 qemu-system-aarch64 -machine virt -accel tcg -nodefaults -no-user-config \
    -display none -monitor stdio -S >/dev/null 2>&1 ||
    vm_skip "qemu-system-aarch64 cannot start a machine here"
  "$bin/halvern-sim" --help >/dev/null 2>&1 ||
    vm_skip "the arm64 programs cannot start on this machine (qemu-user-static by binfmt_misc)"
  if [ "$(dpkg --print-architecture)" = arm64 ]; then
    [ -x /bin/busybox ] || vm_skip "no static busybox in /bin (package busybox-static)"
    vm_kernel=$(ls -1v /boot/vmlinuz-*-arm64 2>/dev/null | tail -1)
    [ -r "$vm_kernel" ] || vm_skip "no readable /boot/vmlinuz-*-arm64 (package linux-image-arm64)"
    vm_version=${vm_kernel#/boot/vmlinuz-}
  else
    vm_fetch_arm64
  fi
}

# Debian's arm64 kernel and the guest's programs, unpacked (not installed) into the cache.
vm_fetch_arm64() {
  local cache=${HALVERN_VM_CACHE:-$bin/../vm-cache}/arm64 kernel deb
  kernel=$(apt-cache depends linux-image-arm64:arm64 2>/dev/null |
    awk '$1 == "Depends:" && $2 ~ /^linux-image-/ { print $2; exit }')
  [ -n "$kernel" ] || vm_skip "apt knows no linux-image-arm64 (dpkg --add-architecture arm64, apt-get update)"
  if [ ! -e "$cache/${kernel%:*}.unpacked" ]; then
    rm -rf "$cache"
    mkdir -p "$cache/debs" "$cache/root"
    (cd "$cache/debs" && apt-get download "$kernel" busybox-static:arm64 tmux:arm64 bash:arm64 \
      util-linux:arm64) >"$cache/fetch.log" 2>&1 ||
      vm_skip "apt-get download of the arm64 kernel and programs failed: $(tail -1 "$cache/fetch.log")"
    for deb in "$cache"/debs/*.deb; do dpkg-deb -x "$deb" "$cache/root" || vm_skip "$deb does not unpack"; done
    rm -rf "$cache/debs"
    vm_version=$(ls "$cache/root/lib/modules")
    depmod -b "$cache/root" "$vm_version" || vm_skip "depmod failed on the arm64 modules"
    touch "$cache/${kernel%:*}.unpacked"
  fi
  vm_version=$(ls "$cache/root/lib/modules")
  vm_kernel=$cache/root/boot/vmlinuz-$vm_version
  vm_modules_root=$cache/root
  vm_userland=$cache/root
}

# Every shared library ldd lists for the files, at its own path under root.
vm_libraries() { # root file...
  local root=$1 lib
  shift
  for lib in $(for file in "$@"; do LD_TRACE_LOADED_OBJECTS=1 "$file" </dev/null; done 2>/dev/null | grep -oE '/[^ :]+\.so[^ :]*' | sort -u); do
    [ -e "$root$lib" ] || cp -L --parents "$lib" "$root"
  done
}

vm_initramfs() { # output
  local root=$work/root module terminfo applet
  rm -rf "$root"
  mkdir -p "$root"/{bin,sbin,usr/bin,usr/sbin,etc,proc,sys,dev,tmp,root,home/owner,share,halvern}
  cp "$vm_userland/bin/busybox" "$root/bin/busybox"
  for applet in $("$root/bin/busybox" --list); do
    [ -e "$root/bin/$applet" ] || ln -s busybox "$root/bin/$applet"
  done
  cp "$bin"/{TRACEL20,RIVDL_20,MARDOCK,KESTRINE} "$root/halvern/"
  # util-linux's setpriv: busybox's cannot change the user.
  local program
  for program in tmux bash setpriv; do
    if [ -n "$vm_userland" ]; then
      cp "$(find "$vm_userland"/{usr/bin,bin,usr/sbin,sbin} -maxdepth 1 -name $program | head -1)" "$root/usr/bin/$program"
    else
      cp "$(command -v $program)" "$root/usr/bin/$program"
    fi
  done
  ln -sf ../usr/bin/bash "$root/bin/bash"
  rm -f "$root/bin/setpriv"
  vm_libraries "$root" "$bin"/{TRACEL20,RIVDL_20,MARDOCK,KESTRINE} "$root"/usr/bin/{tmux,bash,setpriv}
  for terminfo in {/usr/lib,/usr/share,/lib}/terminfo/{t/tmux,t/tmux-256color,s/screen,s/screen-256color,d/dumb,l/linux}; do
    [ -e "$terminfo" ] && cp -L --parents "$terminfo" "$root"
  done
  [ -d /usr/lib/locale/C.utf8 ] && cp -r --parents /usr/lib/locale/C.utf8 "$root"
  local kernel_root=${vm_modules_root:-}
  for module in "${vm_modules[@]}"; do
    modprobe -d "${kernel_root:-/}" -S "$vm_version" --show-depends "$module" |
      awk '$1 == "insmod" { print $2 }' |
      while read -r path; do (cd "${kernel_root:-/}" && cp --parents "${path#"$kernel_root"/}" "$root"); done
  done
  cp "$kernel_root/lib/modules/$vm_version"/modules.{order,builtin,builtin.modinfo} "$root/lib/modules/$vm_version/" 2>/dev/null
  printf '%s\n' "${vm_modules[@]}" >"$root/etc/modules"
  depmod -b "$root" "$vm_version"
  printf '%s\n' 'root:x:0:0:root:/root:/bin/sh' 'owner:x:1000:1000:owner:/home/owner:/bin/sh' \
    >"$root/etc/passwd"
  printf '%s\n' 'root:x:0:' 'dialout:x:20:owner' 'owner:x:1000:' >"$root/etc/group"
  cp "$vm_dir/init" "$root/init"
  cp "$vm_dir/pgrep" "$root/bin/pgrep"
  chmod 755 "$root/init" "$root/bin/pgrep"
  (cd "$root" && find . | cpio -o -H newc --quiet) >"$1"
}

# Each simulator links its line at a path of its own: one that ends removes only its own link.
declare -A vm_lines=()
vm_serve_count=0
vm_serve() { # port args...
  local port=$1 old=${vm_sim_pids[$1]:-} old_line=${vm_lines[$1]:-}
  shift
  vm_serve_count=$((vm_serve_count + 1))
  local line=$work/line$port.$vm_serve_count
  "$bin/halvern-sim" "$@" --pace --link="$line" >>"$work/sim$port.out" 2>>"$work/sim.err" &
  vm_sim_pids[$port]=$!
  for _ in $(seq 100); do [ -e "$line" ] && break; sleep 0.05; done
  [ -e "$line" ] || fail "halvern-sim made no line for $port"
  vm_lines[$port]=$(readlink -f "$line")
  [ "$port" = 16550 ] && echo "${vm_lines[$port]}" >"$work/uart.line"  # for pl011_line.py
  if [ -n "${vm_pid:-}" ]; then
    if [ "$port" = 16550 ] && [ "$vm_machine" = aarch64 ]; then
      :  # pl011_line.py joins the PL011 to the line now named in uart.line
    elif [ "$port" = 16550 ]; then
      vm_qmp chardev-change "$(vm_serial_backend uart "${vm_lines[$port]}")" || return 1
    else  # another instrument on the adapter: out, and in again on the new line
      vm_unplug "$old" "$old_line" || return 1
      vm_qmp chardev-remove '{"id": "ftdi"}' || return 1
      vm_qmp chardev-add "$(vm_serial_backend ftdi "${vm_lines[$port]}")" || return 1
      vm_plug || return 1
    fi
  fi
  if [ -n "$old" ]; then
    kill "$old" 2>/dev/null
    wait "$old" 2>/dev/null
  fi
  return 0
}
vm_serial_backend() { # id path
  printf '{"id": "%s", "backend": {"type": "serial", "data": {"device": "%s"}}}' "$1" "$2"
}

# A command and, where given, the event that tells it is done (device_del's DEVICE_DELETED).
vm_qmp() { # command [arguments as JSON [event]]
  python3 - "$work/qmp.sock" "$1" "${2:-{\}}" "${3:-}" <<'PY'
import json, socket, sys
s = socket.socket(socket.AF_UNIX)
s.settimeout(20)
s.connect(sys.argv[1])
f = s.makefile("rw")
def ask(command, arguments):
    f.write(json.dumps({"execute": command, "arguments": arguments}) + "\n")
    f.flush()
    while True:
        reply = json.loads(f.readline())
        if "return" in reply or "error" in reply:
            return reply
json.loads(f.readline())  # the greeting
ask("qmp_capabilities", {})
reply = ask(sys.argv[2], json.loads(sys.argv[3]))
if "error" in reply:
    sys.exit("QMP " + sys.argv[2] + ": " + reply["error"]["desc"])
while sys.argv[4] and json.loads(f.readline()).get("event") != sys.argv[4]:
    pass
PY
}
# QEMU's events while it runs, into $work/events.log: how the guest ended (SHUTDOWN's reason).
vm_events() {
  python3 - "$work/events.sock" >"$work/events.log" 2>&1 <<'PY'
import json, socket, sys, time
s = socket.socket(socket.AF_UNIX)
for _ in range(100):
    try:
        s.connect(sys.argv[1])
        break
    except OSError:
        time.sleep(0.05)
f = s.makefile("rw")
f.readline()
f.write('{"execute": "qmp_capabilities"}\n')
f.flush()
start = time.monotonic()
for line in f:
    event = json.loads(line)
    if "event" in event:
        print("%.2f s %s %s" % (time.monotonic() - start, event["event"], json.dumps(event.get("data", {}))), flush=True)
PY
}
# QEMU 7.2 dies (SIGSEGV in usb_wakeup) when a byte reaches the adapter's chardev while the
# device is being removed: the simulator behind it is held, and the bytes it has sent read,
# before the unplug, and let go once the adapter is plugged again.
vm_held=
vm_unplug() { # [simulator line]: by default the adapter's
  vm_held=${1:-${vm_sim_pids[ftdi]:-}}
  [ -n "$vm_held" ] && kill -STOP "$vm_held"
  python3 - "${2:-${vm_lines[ftdi]}}" <<'PY'
import fcntl, os, struct, sys, termios, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
for _ in range(100):
    if struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0] == 0:
        break
    time.sleep(0.05)
PY
  vm_qmp device_del '{"id": "ftdi"}' DEVICE_DELETED
}
vm_plug() {
  vm_qmp device_add '{"driver": "usb-serial", "id": "ftdi", "chardev": "ftdi", "bus": "xhci.0"}'
  local status=$?
  [ -n "$vm_held" ] && kill -CONT "$vm_held"
  vm_held=
  return $status
}

vm_cleanup() {
  local pid
  [ -n "${vm_pid:-}" ] && kill "$vm_pid" 2>/dev/null && wait "$vm_pid" 2>/dev/null
  [ -n "${vm_relay_pid:-}" ] && kill "$vm_relay_pid" 2>/dev/null
  for pid in "${vm_sim_pids[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "$vm_held" ] && kill -CONT "$vm_held" 2>/dev/null
  e2e_cleanup
}
trap vm_cleanup EXIT

# Answers the guest's requests (share/ask.N, one line of words) until QEMU ends or the time is
# up; each answer is share/done.N.
vm_serve_guest() { # seconds
  local end=$((SECONDS + $1)) request n words
  while kill -0 "$vm_pid" 2>/dev/null; do
    if ((SECONDS >= end)); then
      echo "FAIL: the guest did not power off within $1 s"
      kill "$vm_pid" 2>/dev/null
      return 1
    fi
    for request in "$work"/share/ask.*; do
      [ -e "$request" ] || continue
      n=${request##*.}
      read -ra words <"$request"
      rm -f "$request"
      if vm_answer "${words[@]}" >>"$work/share/host.log" 2>&1; then
        echo ok >"$work/share/done.$n"
      else
        echo failed >"$work/share/done.$n"
      fi
    done
    sleep 0.05
  done
  return 0
}

# A guest's ask_host: the adapter's unplug and plug, else the script's on_ask.
vm_answer() { # word...
  case $1 in
    unplug) vm_unplug ;;
    plug) vm_plug ;;
    *) declare -F on_ask >/dev/null && on_ask "$@" ;;
  esac
}

vm_run() { # guest_script seconds
  local image=$work/initramfs.cpio started=$SECONDS
  vm_initramfs "$image" || fail "the initramfs could not be made"
  cp "$1" "$work/share/run.sh"
  cp "$vm_dir/guest.sh" "$vm_dir/../e2e/lib.sh" "$work/share/"
  local usb=(-device qemu-xhci,id=xhci)
  [ -n "${vm_lines[ftdi]:-}" ] && usb+=(-chardev "serial,id=ftdi,path=${vm_lines[ftdi]}"
                                        -device usb-serial,id=ftdi,chardev=ftdi,bus=xhci.0)
  local uart=()
  [ -n "${vm_lines[16550]:-}" ] && uart=(-chardev "serial,id=uart,path=${vm_lines[16550]}"
                                         -device isa-serial,chardev=uart,index=1)
  local machine=(qemu-system-x86_64 -machine pc) console=ttyS0
  local board=(-chardev "file,id=console,path=$work/console.log" -device isa-serial,chardev=console,index=0)
  if [ "$vm_machine" = aarch64 ]; then
    # The PL011 is the board's own: the uart chardev is its serial line, not a device added.
    machine=(qemu-system-aarch64 -machine virt -cpu cortex-a72) console=hvc0
    board=(-device virtio-serial-pci -chardev "file,id=console,path=$work/console.log"
           -device virtconsole,chardev=console)
    if [ -n "${vm_lines[16550]:-}" ]; then
      uart=(-chardev "socket,id=uart,path=$work/uart.sock,server=on,wait=off" -serial chardev:uart
            -D "$work/pl011.trace" -trace pl011_baudrate_change)
    fi
  fi
  "${machine[@]}" -nodefaults -no-user-config -accel tcg -m 1024 -smp 1 \
    -display none -no-reboot \
    -kernel "$vm_kernel" -initrd "$image" \
    -append "console=$console panic=-1 quiet loglevel=6 vm_seconds=$2" \
    "${board[@]}" "${uart[@]}" "${usb[@]}" "${vm_qemu_extra[@]}" \
    -fsdev "local,id=share,path=$work/share,security_model=none" \
    -device virtio-9p-pci,fsdev=share,mount_tag=share \
    -qmp "unix:$work/qmp.sock,server=on,wait=off" \
    -qmp "unix:$work/events.sock,server=on,wait=off" >"$work/qemu.log" 2>&1 &
  vm_pid=$!
  if [ "$vm_machine" = aarch64 ] && [ -n "${vm_lines[16550]:-}" ]; then
    python3 "$vm_dir/pl011_line.py" "$work/uart.sock" "$work/pl011.trace" "$work/uart.line" \
      >>"$work/pl011_line.log" 2>&1 &
    vm_relay_pid=$!
  fi
  vm_events &
  local events_pid=$! status=0
  vm_serve_guest $(($2 + 60))
  wait "$vm_pid" || status=$?
  vm_pid=
  [ -z "${vm_relay_pid:-}" ] || { wait "$vm_relay_pid"; vm_relay_pid=; }
  wait "$events_pid"
  cat "$work/share/guest.log" 2>/dev/null
  echo "(guest: $((SECONDS - started)) s from the initramfs to the power-off)"
  if [ ! -s "$work/share/guest.rc" ]; then
    echo "--- QEMU (status $status):"
    cat "$work/qemu.log" "$work/events.log"
    echo "--- host:"
    cat "$work/share/host.log" 2>/dev/null
    echo "--- console:"
    tail -30 "$work/console.log"
    return 1
  fi
  return "$(cat "$work/share/guest.rc")"
}

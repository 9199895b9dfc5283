#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the reply-stream fuzz targets into corpus/<target>/.

Each reply is one op byte (see reply_peer.hpp) and its data bytes: op 0 is the good reply with
valid data, 6 an NG (odd data byte) or OK (even) code, 7 silence, 0x40 ESC (data byte < 0x80).
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def good(*data):
    return bytes([0x00, *data])


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def memories(n, frequency=5, count=3):
    out = b""
    for i in range(n):
        out += good(*[0x10 + i] * frequency) + good(0x00, 0x01, 0x20 + i)
    return out


# TRACEL20 download: identification, memories, an ending.
ident2 = good(0x20, 0x01)
write("tracel20_download", "three-then-empty", ident2 + memories(3) + good(0, 0, 0, 0, 0) + good(0, 0, 0))
write("tracel20_download", "refused-at-2", ident2 + memories(2) + bytes([0x06, 0x01]))
write("tracel20_download", "esc-at-1", ident2 + memories(1) + bytes([0x40, 0x00]))
write("tracel20_download", "silent", bytes([0x07] * 12))
write("tracel20_download", "bad-digits-then-good", bytes([0x02, 0x1A, 0x20]) + ident2 + memories(1) + good(1, 1, 1, 1, 1) + good(0, 0, 0))

# TRACEL20 logging: identification, frequencies A A B A, then ESC or silence.
write("tracel20_log", "changes-then-esc", ident2 + good(1, 2, 3, 4, 5) * 2 + good(1, 2, 3, 4, 6) + good(1, 2, 3, 4, 5) + bytes([0x40, 0x10]))
write("tracel20_log", "zero-first", ident2 + good(0, 0, 0, 0, 0) + good(0x50, 0x62, 0x51, 0x01, 0x00) + bytes([0x07] * 10))

# RIVDL_20: identification, two memories in bank 00, empty banks, one log entry.
def rivelon_memory(seed):
    return (good(*[seed + i for i in range(10)]) + good(1, 2, 3, 4, 5) + good(4, 2) + good(7)
            + good(*[1, 2, 3, 4, 5, 6, seed % 10, 0, 3, 1, 5, 2, 0, 0, 2])
            + good(*[4, 5, 1, 2, 3, 4, 0, 1, 2, 3, 4, 5, 6, 7, 1]))


empty_frequency = good(*[0] * 10)
rivelon = good(2, 0, 4, 1, 1, 7) + rivelon_memory(1) + rivelon_memory(2) + empty_frequency * 10
rivelon += good(*[9] * 10) + good(3, 3) + good(*[2, 3, 5, 9, 5, 9, 4, 1, 2, 3, 1, 2, 0, 2, 4]) + good(*[0] * 15) + empty_frequency
write("rivdl_20_download", "two-memories-one-entry", rivelon)
write("rivdl_20_download", "silent", bytes([0x07] * 4))

# MARDOCK: address key index, identification, memories, ending.
ident3 = good(0x01, 0x04, 0x07)
write("mardock_download", "b0-three-then-empty", bytes([0]) + ident3 + memories(3) + good(0, 0, 0, 0, 0) + good(0, 0, 0))
write("mardock_download", "bc-refuse-zero", bytes([12]) + ident3 + bytes([0x06, 0x01]) + memories(2) + bytes([0x06, 0x01]))

# KESTRINE: dialog and address, mode key or entry, then the four replies.
ok = bytes([0x06, 0x00])
write("kestrine_configure", "mode-wfm", bytes([0x00, 2]) + good(0x01, 0x00) + ok * 3)
write("kestrine_configure", "frequency-145", bytes([0x01 | (5 << 1), 0]) + good(0x01, 0x00) + ok * 3)
write("kestrine_configure", "mode-refused", bytes([0x00, 0]) + good(0x01, 0x00) + ok + bytes([0x06, 0x01]) * 3)
write("kestrine_configure", "echo-broken", bytes([0x01, 3]) + bytes([0x40, 0x03]) * 3)

# Key streams: whole sessions a person might type.
ESC, ENTER = "\x1b", "\r"
write("keys_tracel20", "download-log-exit", (" 3y " + "4" + ESC + " 5y").encode())
write("keys_tracel20", "filename-download", (" 2data.txt" + ENTER + "3y 4" + ESC + "5y").encode())
write("keys_rivdl_20", "download-twice", (" 3y 1" + "2" + ENTER + "2mem.csv" + ENTER + "3y 4y").encode())
write("keys_mardock", "address-rate-download", b" 4f.dat\r5y 3c 24 5y 6y")
write("keys_mardock", "extended-keys", b" \x00\x48\x00\x3b3\x00\x4b5y 6n6y")
write("keys_kestrine", "mode-frequency", (" 42 5145.5" + ENTER + " 3c51299.995" + ENTER + " 6y").encode())
write("keys_kestrine", "rejected-entries", (" 51.2.3" + ENTER + "24" + ENTER + "\x08\x087" + ENTER + ENTER + " 6y").encode())
write("keys_kestrine", "mode-at-wrong-address", b" 3c41 6y")
write("tracel20_log", "scrolls-then-fails", ident2 + b"".join(good(i, 0x25, 0x46, 0x01, 0x00) for i in range(25)))

# Lines of the tools' files for halvern-export: every kind, a DOS line end, a last line
# without newline.
write("export_lines", "memory-and-log", b'"0146.520000",00127\n0151.625000 MHz     Sat Mar 02 14:05:09 2002\r\n')
write("export_lines", "rivdl_20", b"00,000,0146.520000,00012,07,1,14:05:09,SUN,02-03-2002,51:30.26N,000:07.39W\n"
      b"00000,0146.520000,07,14:05:09,SAT,02-03-2002,51:30.26N,000:07.39W")

# Server streams for the Telnet decoder: ser2net's opening, replies with notifications inside.
IAC, SB, SE = 0xFF, 0xFA, 0xF0
write("telnet_decoder", "ser2net-opening", bytes.fromhex("fffb03fffd03fffb01fffe01fffd00fffb00fffd2c"))
write("telnet_decoder", "reply-with-notification",
      bytes([0xFE, 0xFE, IAC, SB, 0x2C, 0x6B, 0x00, IAC, SE, 0xE0, 0x9E, 0x7F, 0x09]) + b"TRL" + bytes([0x20, 0x01, 0xFD]))
write("telnet_decoder", "doubled-ff", bytes([0x01, IAC, IAC, 0x02, IAC, IAC, IAC, IAC]))
write("telnet_decoder", "sub-with-ff", bytes([IAC, SB, 0x2C, 0x65, 0, 0, 0, IAC, IAC, IAC, SE, 0x0D]))
write("telnet_decoder", "cut-short", bytes([IAC, SB, 0x2C, 0x6A, 0x01, IAC, 0xFD, 0x00, 0x44]))
write("telnet_decoder", "too-long", bytes([IAC, SB, 0x2C, 0x00]) + b"x" * 40 + bytes([IAC, SE, 0x41]))

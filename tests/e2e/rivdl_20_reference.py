#!/usr/bin/env python3
"""A download written from the Rivelon's protocol alone, to check RIVDL_20's MEMORY.TXT.

Usage: rivdl_20_reference.py LINE OUTPUT
Talks to the instrument on LINE (a tty, 19,200 bps 8N1) and writes the lines RIVDL_20 must
write for what it holds.
"""
import os, re, select, sys, termios, tty

DAY = {"1": "MON", "2": "TUE", "3": "WED", "4": "THU", "5": "FRI", "6": "SAT"}
LAYOUT = {
    "ID": r"IDRVN\d{6}\r",
    "F": r"..\d{4}\.\d{6}\r", "H": r"..\d{5}\r", "S": r"..\d{2}\r", "L": r"..\d\r",
    "T": r"..\d\d:\d\d:\d\d,\d,\d\d-\d\d-\d{4}\r",
    "C": r"..\d\d:\d\d\.\d\d[NS],\d{3}:\d\d\.\d\d[EW]\r",
}

def open_line(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[4] = attrs[5] = termios.B19200
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    return fd

def exchange(fd, command, layout):
    for _ in range(10):
        termios.tcflush(fd, termios.TCIFLUSH)
        os.write(fd, (command + "\r").encode())
        reply = b""
        while not reply.endswith(b"\r") and len(reply) < 32:
            ready, _, _ = select.select([fd], [], [], 1.0)
            if not ready:
                break
            reply += os.read(fd, 1)
        text = reply.decode("latin-1")
        if re.fullmatch(layout, text) and text.startswith(command[:2]):
            return text
    sys.exit("no good reply to " + command)

def field(reply):
    data = reply[2:-1]
    if reply[1] == "T":
        data = data[:9] + DAY.get(data[9], "SUN") + data[10:]
    return data

def record(fd, number, codes, lines):
    fields = []
    for code in codes:
        reply = exchange(fd, code + number + "?", LAYOUT[code[1]])
        if code[1] == "F" and re.fullmatch(r"0000\.000000", reply[2:13]):
            return False
        fields.append(field(reply))
    head = number[:2] + "," + number[2:] if codes[0] == "MF" else number
    lines.append(head + "," + ",".join(fields))
    return True

def main():
    fd = open_line(sys.argv[1])
    exchange(fd, "ID?", LAYOUT["ID"])
    lines = []
    for bank in range(10):
        for memory in range(100):
            if not record(fd, "%02d%03d" % (bank, memory), ["MF", "MH", "MS", "ML", "MT", "MC"], lines):
                break
    for entry in range(1919):
        if not record(fd, "%05d" % entry, ["LF", "LS", "LT", "LC"], lines):
            break
    with open(sys.argv[2], "w") as out:
        out.writelines(line + "\n" for line in lines)

main()

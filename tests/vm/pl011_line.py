#!/usr/bin/env python3
"""The arm64 board's PL011 on halvern-sim's line, as a cable would join them.

QEMU 7.2's virt board gives its PL011 no clock, so the rate the guest's driver programs (IBRD,
FBRD) never reaches a host tty, and the PL011 cannot change its chardev while it runs. So QEMU
serves the PL011 on a socket, and this joins it to the line named in LINE_FILE (the current
simulator's pty, moved when the host serves another instrument), setting the line to the rate
each pl011_baudrate_change in QEMU's trace shows: divisor = 24 MHz / (16 x rate), the board's
UART clock.

Usage: pl011_line.py SOCKET TRACE_FILE LINE_FILE   (runs until QEMU closes the socket)
"""
import os
import select
import socket
import sys
import termios
import time
import tty

UART_CLOCK = 24_000_000
RATES = {r: getattr(termios, f"B{r}") for r in
         (300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200)}


def rate_of(ibrd, fbrd):
    """The standard rate the divisor gives (within 2 %), or None."""
    if 64 * ibrd + fbrd == 0:
        return None
    rate = UART_CLOCK * 4 / (64 * ibrd + fbrd)
    nearest = min(RATES, key=lambda r: abs(r - rate))
    return nearest if abs(nearest - rate) <= nearest / 50 else None


def rate_in(text):
    """The rate of a trace line "pl011_baudrate_change ... (clk: 0hz, ibrd: 78, fbrd: 8)"."""
    fields = text.replace(",", " ").replace(")", " ").split()
    if "pl011_baudrate_change" not in fields or "ibrd:" not in fields or "fbrd:" not in fields:
        return None
    try:
        return rate_of(int(fields[fields.index("ibrd:") + 1]), int(fields[fields.index("fbrd:") + 1]))
    except (IndexError, ValueError):
        return None


def set_rate(fd, rate):
    attrs = termios.tcgetattr(fd)
    attrs[4] = attrs[5] = RATES[rate]
    termios.tcsetattr(fd, termios.TCSANOW, attrs)


def drop(line):
    os.close(line)
    return None


def main(sock_path, trace_path, line_file):
    board = socket.socket(socket.AF_UNIX)
    for _ in range(400):
        try:
            board.connect(sock_path)
            break
        except OSError:
            time.sleep(0.05)
    else:
        sys.exit("pl011_line: no socket " + sock_path)
    trace = open(trace_path, "a+")
    trace.seek(0)
    path, line, rate, partial = None, None, None, ""
    while True:
        partial += trace.read()
        *texts, partial = partial.split("\n")
        for text in texts:
            new = rate_in(text)
            if new and new != rate:
                rate = new
                if line is not None:
                    set_rate(line, rate)
        try:
            with open(line_file) as f:
                wanted = f.read().strip()
        except OSError:
            wanted = None
        if wanted != path:
            if line is not None:
                os.close(line)
            path, line = wanted, None
            if path:
                try:
                    line = os.open(path, os.O_RDWR | os.O_NOCTTY)
                    tty.setraw(line)
                    if rate:
                        set_rate(line, rate)
                except OSError:  # gone before it was reached: no line until the next one
                    line = None
        readable, _, _ = select.select([board] + ([line] if line is not None else []), [], [], 0.01)
        if board in readable:
            data = board.recv(4096)
            if not data:
                return
            if line is not None:
                try:
                    os.write(line, data)
                except OSError:
                    line = drop(line)
        if line is not None and line in readable:
            try:
                board.sendall(os.read(line, 4096))
            except OSError:  # the simulator ended: its line is gone until the next one
                line = drop(line)


if __name__ == "__main__":
    main(*sys.argv[1:4])

#!/usr/bin/env python3
"""throttle_pty.py BYTES_PER_SECOND COMMAND [ARG...]

Runs COMMAND on a terminal of its own, of this terminal's size, whose output
reaches this terminal no faster than BYTES_PER_SECOND: a slow link. Keys go
through at once. When the program writes faster than the link, its writes
block as they would on a real one. Ends with the program's status."""
import fcntl
import os
import subprocess
import sys
import termios
import time
import tty

from pty_relay import pass_keys


def main():
    rate = int(sys.argv[1])
    command = sys.argv[2:]
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8))
    child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)
    saved = termios.tcgetattr(0)
    tty.setraw(0)

    pass_keys(master)
    start, sent = time.monotonic(), 0
    try:
        while True:
            try:
                data = os.read(master, 512)  # small reads: the program's writes wait for the link
            except OSError:
                break
            if not data:
                break
            now = time.monotonic()
            if start + sent / rate < now:  # an idle link saves up nothing
                start, sent = now, 0
            sent += len(data)
            due = start + sent / rate
            if due > now:
                time.sleep(due - now)
            os.write(1, data)
    finally:
        termios.tcsetattr(0, termios.TCSADRAIN, saved)
    sys.exit(child.wait())


main()

#!/usr/bin/env python3
"""stall_pty.py PIDFILE COMMAND [ARG...]

Runs COMMAND on a terminal of its own, of this terminal's size, and passes
its output on to this terminal until this process gets SIGUSR1: from then on
nothing more is read from it, as from a frozen session, so the program's
writes fill the terminal and wait. Once the program has ended, what it left
unread is passed on. Writes "OWN_PID PROGRAM_PID" to PIDFILE. Ends with the
program's status (128 + N when a signal ended it)."""
import fcntl
import os
import select
import signal
import subprocess
import sys
import termios
import time
import tty

from pty_relay import pass_keys

stalled = False


def on_stall(signum, frame):
    global stalled
    stalled = True


def main():
    pidfile = sys.argv[1]
    command = sys.argv[2:]
    signal.signal(signal.SIGUSR1, on_stall)
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8))

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, preexec_fn=own_terminal)
    os.close(slave)
    with open(pidfile + ".tmp", "w") as f:
        f.write(f"{os.getpid()} {child.pid}\n")
    os.rename(pidfile + ".tmp", pidfile)
    saved = termios.tcgetattr(0)
    tty.setraw(0)

    pass_keys(master)

    def pass_on(timeout):
        ready, _, _ = select.select([master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(master, 4096)
        except OSError:
            return False
        if not data:
            return False
        os.write(1, data)
        return True

    try:
        while child.poll() is None:
            if stalled:
                time.sleep(0.02)
            else:
                pass_on(0.05)
        while pass_on(0.2):
            pass
    finally:
        termios.tcsetattr(0, termios.TCSADRAIN, saved)
    status = child.wait()
    sys.exit(128 - status if status < 0 else status)


main()

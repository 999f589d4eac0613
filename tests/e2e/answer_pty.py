#!/usr/bin/env python3
"""answer_pty.py STATE_FILE SHAPE META COMMAND [ARG...]

Runs COMMAND on a terminal of its own between the outer terminal and the
program, that answers the questions a program asks a terminal as a given
terminal would and keeps the state those answers are about:
  device attributes (ESC [ c)        -> plain xterm's 35 bytes
  cursor shape (ESC P $ q SP q ESC \) -> ESC P 1 $ r SHAPE ESC \ (SHAPE as
                                         "6 q"; "none": not answered)
  mode 1036 (ESC [ ? 1036 $ p)       -> ESC [ ? 1036 ; META $ y (1 set, 2
                                         reset; "none": not answered)
The questions do not reach the outer terminal; everything else does. The
cursor shape (ESC [ n SP q) and mode 1036 (ESC [ ? ... 1036 ... h/l) the
program sets are followed, and after each change STATE_FILE holds
"shape=N q meta=V answered=K" (K: device attributes answered so far).
Keys go through at once. Ends with COMMAND's status."""
import fcntl
import os
import re
import select
import signal
import subprocess
import sys
import termios
import tty

XTERM_DA = b"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"
QUESTION = re.compile(rb"\x1b\[0?c|\x1b\[\?u|\x1bP\$q q\x1b\\|\x1b\[\?(\d+)\$p")
SHAPE = re.compile(rb"\x1b\[(\d*) q")
MODE = re.compile(rb"\x1b\[\?([\d;]+)([hl])")


def main():
    state_file, shape, meta = sys.argv[1], sys.argv[2], sys.argv[3]
    command = sys.argv[4:]
    state = {"shape": shape, "meta": meta, "answered": 0}

    def save():
        with open(state_file + ".new", "w") as f:
            f.write("shape=%s meta=%s answered=%d\n" % (state["shape"], state["meta"], state["answered"]))
        os.replace(state_file + ".new", state_file)

    save()
    master, slave = os.openpty()
    size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
    fcntl.ioctl(slave, termios.TIOCSWINSZ, size)
    child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, start_new_session=True,
                             preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    signal.signal(signal.SIGWINCH,
                  lambda *_: fcntl.ioctl(master, termios.TIOCSWINSZ, fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)))
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    held = b""
    try:
        while True:
            try:
                ready, _, _ = select.select([0, master], [], [])
            except InterruptedError:
                continue
            if 0 in ready:
                data = os.read(0, 4096)
                if not data:
                    break
                os.write(master, data)
            if master in ready:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    break
                if not data:
                    break
                data = held + data
                # An escape sequence cut at the end waits for its rest.
                cut = data.rfind(b"\x1b")
                held = b""
                if cut >= 0 and len(data) - cut < 16 and not re.match(rb"\x1b(\[[\d;?$ ]*[@-~]|P\$q q\x1b\\|[^\[P])",
                                                                      data[cut:]):
                    data, held = data[:cut], data[cut:]
                out = b""
                at = 0
                for m in QUESTION.finditer(data):
                    out += data[at:m.start()]
                    at = m.end()
                    q = m.group(0)
                    if q.endswith(b"c"):
                        os.write(master, XTERM_DA)
                        state["answered"] += 1
                    elif q.startswith(b"\x1bP") and shape != "none":
                        os.write(master, b"\x1bP1$r" + state["shape"].encode() + b"\x1b\\")
                    elif m.group(1) == b"1036" and meta != "none":
                        os.write(master, b"\x1b[?1036;" + state["meta"].encode() + b"$y")
                out += data[at:]
                for m in SHAPE.finditer(out):
                    state["shape"] = (m.group(1) or b"0").decode() + " q"
                for m in MODE.finditer(out):
                    if b"1036" in m.group(1).split(b";"):
                        state["meta"] = "1" if m.group(2) == b"h" else "2"
                save()
                os.write(1, out)
    finally:
        termios.tcsetattr(0, termios.TCSANOW, saved)
    sys.exit(child.wait())


if __name__ == "__main__":
    main()

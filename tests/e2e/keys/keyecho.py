#!/usr/bin/env python3
# Key echo: puts the terminal in raw mode, asks for the modes the programs ask
# for (application keypad and cursor keys, xterm's 1035 off and 1036 on, and
# with "kitty" as argument the keyboard protocol), and appends every byte
# that arrives to the log file.
import os, sys, termios, tty, select, time
log = sys.argv[1]; kitty = len(sys.argv) > 2 and sys.argv[2] == 'kitty'
fd = 0
old = termios.tcgetattr(fd)
tty.setraw(fd)
out = '\x1b[?1h\x1b=\x1b[?1035l\x1b[?1036h'
if kitty: out += '\x1b[>' + os.environ.get('KITTY_FLAGS', '1') + 'u'
os.write(1, out.encode())
os.write(1, b'KEYECHO READY\r\n')
end = time.time() + float(os.environ.get('KEYECHO_SECONDS', '120'))
with open(log, 'ab', buffering=0) as f:
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.5)
        if r:
            d = os.read(fd, 4096)
            if not d: break
            f.write(d)
            if b"\x1b[99;5u" in d or b"\x1b[99;5:" in d or d == b"\x03q": break
termios.tcsetattr(fd, termios.TCSANOW, old)

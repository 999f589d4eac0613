#!/usr/bin/env python3
# Answer echo: puts the terminal in raw mode, asks the questions the programs
# ask at start (the keyboard protocol's flags, the cursor shape, modes 1035
# and 1036, the device attributes) and appends every byte that comes back,
# within a second, to the log file named by the first argument. Under an X
# server (Xvfb :77 &, DISPLAY=:77), for example
#   xterm -e ./answers.py /tmp/ans/xterm.log
#   xterm -ti vt340 -e ./answers.py /tmp/ans/xterm-vt340.log
#   LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -e ./answers.py /tmp/ans/kitty.log
#   sakura -e "./answers.py /tmp/ans/vte.log"
#   xterm -e tmux -L rec -f /dev/null new-session "./answers.py /tmp/ans/tmux.log"
#   xterm -e screen -c /dev/null ./answers.py /tmp/ans/screen.log
# (tests/host/recorded_answers.h holds what they answered).
import os, sys, termios, tty, select, time
log = sys.argv[1]
fd = 0
old = termios.tcgetattr(fd)
tty.setraw(fd)
os.write(1, b'\x1b[?u\x1bP$q q\x1b\\\x1b[?1035$p\x1b[?1036$p\x1b[c')
got = b''
end = time.time() + float(os.environ.get('ANSWER_SECONDS', '1.5'))
while time.time() < end:
    r, _, _ = select.select([fd], [], [], 0.1)
    if r:
        d = os.read(fd, 4096)
        if not d: break
        got += d
with open(log, 'ab') as f:
    f.write(got)
termios.tcsetattr(fd, termios.TCSANOW, old)

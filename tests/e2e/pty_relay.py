"""Shared by the end-to-end pty wrappers: this terminal's keys passed on to
the program's terminal, as they come."""
import os
import threading


def pass_keys(master):
    def keys():
        while True:
            try:
                data = os.read(0, 1024)
            except OSError:
                return
            if not data:
                return
            os.write(master, data)

    threading.Thread(target=keys, daemon=True).start()

#!/usr/bin/env python3
"""A loopback plug on a pseudo-terminal: every byte written to the port comes back.

    pty_echo.py LINK      makes LINK point at the port, prints the port's path, echoes until stopped

The Windows tests reach it through a Wine COM port mapped to LINK (make test-windows).
"""
import os
import select
import signal
import sys


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: pty_echo.py LINK", file=sys.stderr)
        return 2
    link = sys.argv[1]
    master, slave = os.openpty()  # the slave stays open: the far end never sees a hang-up between opens
    path = os.ttyname(slave)
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(path, link)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    print(path, flush=True)
    try:
        while True:
            ready, _, _ = select.select([master], [], [], 1.0)
            if ready:
                data = os.read(master, 4096)
                while data:
                    data = data[os.write(master, data):]
    finally:
        if os.path.islink(link) and os.readlink(link) == path:
            os.unlink(link)


if __name__ == "__main__":
    sys.exit(main())

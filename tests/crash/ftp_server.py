#!/usr/bin/python3
"""Local FTP server for the crash upload tests.

ftp_server.py ROOT PORTFILE USER PASSWORD [USER PASSWORD ...]
Serves ROOT on 127.0.0.1 at a free port, writes the port to PORTFILE and
stops by itself after a bounded time.
"""
import os
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

LIFETIME_SECONDS = 240


def main():
    root, port_file = sys.argv[1], sys.argv[2]
    pairs = sys.argv[3:]
    authorizer = DummyAuthorizer()
    for user, password in zip(pairs[0::2], pairs[1::2]):
        authorizer.add_user(user, password, root, perm="elradfmw")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = range(40000, 40999)
    server = FTPServer(("127.0.0.1", 0), handler)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.socket.getsockname()[1]))
    os.replace(port_file + ".tmp", port_file)

    def stop(_signum, _frame):
        raise KeyboardInterrupt

    signal.signal(signal.SIGALRM, stop)
    signal.signal(signal.SIGTERM, stop)
    signal.alarm(LIFETIME_SECONDS)
    server.serve_forever(timeout=0.5, handle_exit=True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Local stand-in for the update service and the installer download.

update_server.py ROOT PORTFILE
  GET /software/update?...  the bytes of ROOT/answer.json (404 when absent);
                            every request line is appended to ROOT/requests.log
  GET /slow/NAME            ROOT/NAME one byte every half second
  GET /NAME                 ROOT/NAME
Stops by itself after a bounded time.
"""
import os
import signal
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LIFETIME_SECONDS = 280
ROOT = sys.argv[1]


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_bytes(self, body, slow=False):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if not slow:
            self.wfile.write(body)
            return
        deadline = time.time() + 60
        for i in range(len(body)):
            if time.time() > deadline:
                return
            try:
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
            except OSError:
                return
            time.sleep(0.5)

    def do_GET(self):
        if self.path.startswith("/software/update?"):
            with open(os.path.join(ROOT, "requests.log"), "a") as log:
                log.write(self.path + "\n")
            name = "answer.json"
        elif self.path.startswith("/slow/"):
            name = self.path[len("/slow/"):]
        else:
            name = self.path.lstrip("/")
        path = os.path.join(ROOT, name)
        if "/" in name or ".." in name or not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            body = f.read()
        self.send_bytes(body, slow=self.path.startswith("/slow/"))


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    port_file = sys.argv[2]
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(port_file + ".tmp", port_file)

    def stop(_signum, _frame):
        raise KeyboardInterrupt

    signal.signal(signal.SIGALRM, stop)
    signal.signal(signal.SIGTERM, stop)
    signal.alarm(LIFETIME_SECONDS)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

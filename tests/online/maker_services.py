#!/usr/bin/env python3
"""The maker's services for development and tests, on 127.0.0.1.

HTTP (port chosen by the system unless --http-port):
  GET  /software/relate?v=1, /software/desc?v=1, /software/nouse?v=1,
       /software/excludepath?v=1   the files relate, desc, nouse, excludepath
                                   of --rules (served as they are, plain or
                                   sealed); a missing file answers 404
  POST /api/report                 feedback form: 200
  GET  /software/update?...        update check: the file "update" of
                                   --rules, or {"result":"0"}
  anything else                    404
  A file "<name>.status" beside a rule file sets its status code instead.
UDP: a sink on --udp-host:--udp-port (default a free 127.x.y.z on port 9000).

Every request goes to <state>/requests.log as one JSON line (method, path,
body in hex); every datagram to <state>/datagrams.log as one hex line. Once
both listen, <state>/ready holds "http_port=N" and "udp=HOST[:PORT]" lines
(the port is given only when it is not 9000), then the server runs until
killed.
"""

import argparse
import http.server
import json
import os
import random
import socket
import threading

RULES = {
    "/software/relate?v=1": "relate",
    "/software/desc?v=1": "desc",
    "/software/nouse?v=1": "nouse",
    "/software/excludepath?v=1": "excludepath",
}


def append_line(path, line, lock):
    with lock:
        with open(path, "a", encoding="ascii") as f:
            f.write(line + "\n")
            f.flush()


def make_handler(rules_dir, state_dir, lock):
    log = os.path.join(state_dir, "requests.log")

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def record(self, body):
            entry = {"method": self.command, "path": self.path, "body": body.hex(),
                     "user_agent": self.headers.get("User-Agent", ""),
                     "content_type": self.headers.get("Content-Type", "")}
            append_line(log, json.dumps(entry), lock)

        def answer(self, status, body):
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True

        def file_answer(self, name, fallback):
            path = os.path.join(rules_dir, name)
            status_path = path + ".status"
            status = 200
            if os.path.exists(status_path):
                with open(status_path) as f:
                    status = int(f.read().strip() or "200")
            if not os.path.exists(path):
                return fallback if fallback is not None else (404, b"not found")
            with open(path, "rb") as f:
                return status, f.read()

        def do_GET(self):
            self.record(b"")
            if self.path in RULES:
                status, body = self.file_answer(RULES[self.path], None)
            elif self.path.startswith("/software/update?"):
                status, body = self.file_answer("update", (200, b'{"result":"0"}'))
            else:
                status, body = 404, b"not found"
            self.answer(status, body)

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0") or "0")
            body = self.rfile.read(length) if length > 0 else b""
            self.record(body)
            if self.path == "/api/report":
                self.answer(200, b"ok")
            else:
                self.answer(404, b"not found")

    return Handler


def open_sink(host, port):
    candidates = [host] if host else [
        "127.%d.%d.%d" % (random.randint(16, 250), random.randint(0, 250), random.randint(1, 250))
        for _ in range(50)]
    for candidate in candidates:
        sink = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            sink.bind((candidate, port))
            return sink
        except OSError:
            sink.close()
    sink = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sink.bind(("127.0.0.1", 0))
    return sink


def run_sink(sink, state_dir, lock):
    log = os.path.join(state_dir, "datagrams.log")
    while True:
        data, _ = sink.recvfrom(65536)
        append_line(log, data.hex(), lock)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rules", required=True)
    parser.add_argument("--state", required=True)
    parser.add_argument("--http-port", type=int, default=0)
    parser.add_argument("--udp-host", default="")
    parser.add_argument("--udp-port", type=int, default=9000)
    args = parser.parse_args()
    os.makedirs(args.state, exist_ok=True)
    lock = threading.Lock()

    sink = open_sink(args.udp_host, args.udp_port)
    threading.Thread(target=run_sink, args=(sink, args.state, lock), daemon=True).start()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.http_port),
                                             make_handler(args.rules, args.state, lock))
    udp_host, udp_port = sink.getsockname()
    udp = udp_host if udp_port == 9000 else "%s:%d" % (udp_host, udp_port)
    ready = os.path.join(args.state, "ready")
    with open(ready + ".tmp", "w") as f:
        f.write("http_port=%d\nudp=%s\n" % (server.server_address[1], udp))
    os.replace(ready + ".tmp", ready)
    server.serve_forever()


if __name__ == "__main__":
    main()

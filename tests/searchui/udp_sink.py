#!/usr/bin/env python3
"""Receives the program's usage datagrams on 127.0.0.1 and appends each record,
unscrambled, as one line to a file. Prints the port it listens on."""
import socket
import sys

out = sys.argv[1]
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind(("127.0.0.1", 0))
print(sock.getsockname()[1], flush=True)
while True:
    data = bytearray(sock.recv(65536))
    for i in range(0, len(data) - 1, 2):
        data[i] ^= 0x4E
        data[i + 1] ^= 0x6B
    if len(data) % 2:
        data[-1] ^= 0x4E
    with open(out, "ab") as f:
        f.write(bytes(data).rstrip(b"\0\n") + b"\n")

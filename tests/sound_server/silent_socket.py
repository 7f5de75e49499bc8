#!/usr/bin/env python3
"""A sound server that is not one: listens on a Unix socket, takes every connection and
never answers, as a hung server does.   silent_socket.py PATH
Prints "listening" once clients can connect; runs until killed."""
import os
import socket
import sys

path = sys.argv[1]
if os.path.exists(path):
    os.unlink(path)
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
server.listen(64)
print("listening", flush=True)
held = []
while True:
    connection, _ = server.accept()
    held.append(connection)  # kept open, never read nor written

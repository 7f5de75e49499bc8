"""A plain JSON-RPC client for `tovarin-stage lsp`, for the protocol tests and the benchmark.

Messages are read on a thread of their own into a queue, so that a test waits (with a
deadline) for the message it needs and never for a fixed time.
"""
import json
import queue
import subprocess
import threading
import time

DEADLINE = 60.0


class Server:
    def __init__(self, tool, env=None):
        self.proc = subprocess.Popen([tool, "lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env)
        self.messages = queue.Queue()
        self.pending = []  # read but not yet asked for
        self.next_id = 1
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        out = self.proc.stdout
        while True:
            length = None
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.partition(b":")
                if name.lower() == b"content-length":
                    length = int(value)
            body = out.read(length)
            self.messages.put((time.monotonic(), json.loads(body)))

    def send_raw(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.send_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def notify(self, method, params=None):
        self.send({"jsonrpc": "2.0", "method": method, "params": params or {}})

    def request(self, method, params=None):
        id = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": id, "method": method, "params": params or {}})
        return id

    def wait(self, match, deadline=DEADLINE):
        """The first message (time, body) for which match(body) holds, read from now or before."""
        for i, (t, m) in enumerate(self.pending):
            if match(m):
                del self.pending[i]
                return t, m
        end = time.monotonic() + deadline
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise AssertionError("no such message within %s s" % deadline)
            try:
                item = self.messages.get(timeout=left)
            except queue.Empty:
                continue
            if item is None:
                raise AssertionError("the server ended: %s" % self.proc.stderr.read().decode(errors="replace"))
            if match(item[1]):
                return item
            self.pending.append(item)

    def response(self, id):
        return self.wait(lambda m: m.get("id") == id and "method" not in m)[1]

    def call(self, method, params=None):
        r = self.response(self.request(method, params))
        if "error" in r:
            raise AssertionError("%s failed: %s" % (method, r["error"]))
        return r["result"]

    def diagnostics(self, uri, version):
        return self.wait(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                         and m["params"]["uri"] == uri and m["params"].get("version") == version)

    def initialize(self, **extra):
        params = {"processId": None, "rootUri": None, "capabilities": {}}
        params.update(extra)
        result = self.call("initialize", params)
        self.notify("initialized")
        return result

    def open(self, uri, text, version=1):
        self.notify("textDocument/didOpen",
                    {"textDocument": {"uri": uri, "languageId": "tovarin-stage", "version": version, "text": text}})

    def change(self, uri, text, version):
        self.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": version},
                                               "contentChanges": [{"text": text}]})

    def dispose(self):
        """Ends the server if it still runs, and lets go of its pipes."""
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        for f in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            try:
                f.close()
            except (OSError, ValueError):
                pass

    def close(self):
        """shutdown and exit; the exit status."""
        self.call("shutdown")
        self.notify("exit")
        return self.proc.wait(timeout=DEADLINE)

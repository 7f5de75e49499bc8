#!/usr/bin/env python3
"""How soon tovarin-stage lsp publishes the diagnostics of a changed text, on the largest
stages: the time from sending each didChange to receiving the diagnostics of that version,
debouncing included. Each stage is changed ten times, each change a new text: a value
altered, and every other time a slip that fails the load near the end of the file (the
suggestion's search runs). Prints LSP_DIAGNOSTICS_MS (the slowest change of all to its first
diagnostics: the load and every warning but what check's short search adds),
LSP_DIAGNOSTICS_MEDIAN_MS, and LSP_DIAGNOSTICS_SEARCHED_MS (the slowest to the whole set, the
short search's warnings included, as many as `check` prints). On a busy machine those are
wall-clock times that include waiting for a core, so LSP_CPU_PER_CHANGE_MS gives the
server's own CPU time per change (all its threads, the open included).

usage: bench-lsp.py TOOL STAGE...
"""
import os
import resource
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "tovarin_stage", "tests"))
import lsp_client  # noqa: E402

CHANGES = 10


def main():
    tool, stages = sys.argv[1], sys.argv[2:]
    times, searched = [], []
    cpu_before = resource.getrusage(resource.RUSAGE_CHILDREN)
    for path in stages:
        check = subprocess.run([tool, "check", path], capture_output=True, text=True,
                               env=dict(os.environ, LC_ALL="C.UTF-8")).stdout
        warnings = sum(1 for line in check.splitlines() if ": warning: " in line)
        with open(path, encoding="utf-8", newline="") as f:
            text = f.read()
        server = lsp_client.Server(tool, env=dict(os.environ, LC_ALL="C.UTF-8"))
        server.initialize()
        uri = "file://" + os.path.abspath(path)
        server.open(uri, text)
        server.diagnostics(uri, 1)
        lines = text.split("\r\n") if "\r\n" in text else text.split("\n")
        sep = "\r\n" if "\r\n" in text else "\n"
        for n in range(CHANGES):
            changed = list(lines)
            changed[0] = "%s %d" % (lines[0], n)  # the title: a new text each time
            if n % 2:
                changed[-20] = changed[-20] + ",9"  # one value too many in the last object
            version = n + 2
            start = time.monotonic()
            server.change(uri, sep.join(changed), version)
            arrived, first = server.diagnostics(uri, version)
            ms = (arrived - start) * 1000
            times.append(ms)
            line = "  %-24s change %2d: %6.1f ms" % (os.path.basename(path), n + 1, ms)
            if n % 2 == 0:
                done = arrived if len(first["params"]["diagnostics"]) == warnings else server.wait(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                                      and m["params"].get("version") == version
                                      and len(m["params"]["diagnostics"]) == warnings)[0]
                searched.append((done - start) * 1000)
                line += ", with the search's warnings %6.1f ms" % searched[-1]
            print(line, file=sys.stderr)
        server.close()
        server.dispose()
    cpu = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu_s = (cpu.ru_utime + cpu.ru_stime) - (cpu_before.ru_utime + cpu_before.ru_stime)
    # `check` ran once per stage as a child too: taken out by timing it alone.
    start = resource.getrusage(resource.RUSAGE_CHILDREN)
    for path in stages:
        subprocess.run([tool, "check", path], capture_output=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    end = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu_s -= (end.ru_utime + end.ru_stime) - (start.ru_utime + start.ru_stime)
    print("LSP_DIAGNOSTICS_MS %.1f" % max(times))
    print("LSP_DIAGNOSTICS_MEDIAN_MS %.1f" % statistics.median(times))
    print("LSP_DIAGNOSTICS_SEARCHED_MS %.1f" % max(searched))
    print("LSP_CPU_PER_CHANGE_MS %.1f" % (cpu_s * 1000 / (len(stages) * CHANGES)))


if __name__ == "__main__":
    main()

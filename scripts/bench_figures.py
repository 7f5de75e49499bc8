#!/usr/bin/env python3
"""The benchmarks' figures: how the benchmark scripts measure a program's CPU share (its
CPU time read by tests/servers.sh, as the tests read it), Google Benchmark's medians as
figures, and the one table of goals (bench/goals.txt) with the one exit policy.

A figure is a `KEY value` line, as every benchmark prints them. The policy: every row of
the table whose figure can be worked out is printed, beside its goal where it has one;
the run fails (exit 1) while a goal is unmet and, for a whole run (--all), while a goal's
figure is missing. Rows without a goal are figures only and never fail a run.

  bench_figures.py check [--all] [--goals TABLE] FILE...
      the figures in the files against the table (default bench/goals.txt); exits 0, 1
      as above, or 2 when the table or a file cannot be read
  bench_figures.py gbench FILE.json...
      Google Benchmark's medians of CPU time as BM_<name>_US lines (microseconds), and
      their spread as BM_<name>_CV; exits 1 when a benchmark reported an error
"""
import json
import math
import os
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GOALS = os.path.join(ROOT, "bench", "goals.txt")
SERVERS = os.path.join(ROOT, "tests", "servers.sh")
KEY = re.compile(r"^(BM_\w+|[A-Z][A-Z0-9_]*)$")
COMPARISONS = {"<": lambda a, b: a < b, "<=": lambda a, b: a <= b, "==": lambda a, b: a == b,
               ">=": lambda a, b: a >= b, ">": lambda a, b: a > b}


class TableError(Exception):
    pass


def cpu_ns(*pids):
    """Each process's CPU time so far, all its threads, in nanoseconds."""
    out = subprocess.run(["bash", "-c", '. "$0" && cpu_ns "$@"', SERVERS, *map(str, pids)],
                         capture_output=True, text=True, check=True).stdout.split()
    return [int(ns) for ns in out]


def cpu_shares(commands, env, cwd_of, seconds, after_start=None, stagger=0, warm_up=2):
    """Runs the programs side by side and returns each one's CPU share (percent of a core)
    over `seconds`, after `warm_up` seconds, so loading and the first frames do not count.
    With stagger, each starts that many seconds after the one before it; after_start is
    called with the processes once all have started."""
    procs = {}
    try:
        for name, cmd in commands.items():
            if procs and stagger:
                time.sleep(stagger)
            procs[name] = subprocess.Popen(cmd, env=env, cwd=cwd_of.get(name), stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
        if after_start:
            after_start(procs)
        time.sleep(warm_up)
        names = list(procs)
        t0 = time.monotonic_ns()
        c0 = cpu_ns(*(procs[n].pid for n in names))
        time.sleep(seconds)
        t1 = time.monotonic_ns()
        c1 = cpu_ns(*(procs[n].pid for n in names))
    finally:
        for p in procs.values():
            p.kill()
            p.wait()
    return {name: 100.0 * (c1[i] - c0[i]) / (t1 - t0) for i, name in enumerate(names)}


def parse_figures(lines):
    figures = {}
    for line in lines:
        parts = line.split()
        if len(parts) == 2 and KEY.match(parts[0]):
            try:
                figures[parts[0]] = float(parts[1])
            except ValueError:
                pass
    return figures


def read_figures(paths):
    figures = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            figures.update(parse_figures(f))
    return figures


def read_table(path=GOALS):
    """The rows: (name, figure, comparison or None, goal or None, unit, against)."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            cells = [c.strip() for c in line.split("|")]
            if len(cells) != 5 or not cells[0] or not cells[1]:
                raise TableError(f"{path}:{number}: a row is name | figure | goal | unit | against")
            name, figure, goal, unit, against = cells
            op = expression = None
            if goal:
                match = re.match(r"^(<=|>=|==|<|>)\s*(\S.*)$", goal)
                if not match:
                    raise TableError(f"{path}:{number}: a goal is <, <=, ==, >= or > and a value: {goal!r}")
                op, expression = match.groups()
            for text in (figure, expression):
                if text is not None:
                    try:
                        compile(text, path, "eval")
                    except SyntaxError as e:
                        raise TableError(f"{path}:{number}: {text!r} is no expression: {e.msg}") from None
            rows.append((name, figure, op, expression, unit, against))
    return rows


def evaluate(expression, figures):
    """The expression's value, or None where a figure in it is missing (or a yardstick is 0)."""
    try:
        value = eval(expression, {"__builtins__": {}, "max": max, "min": min}, dict(figures))
    except (NameError, ZeroDivisionError):
        return None
    value = float(value)
    return None if math.isnan(value) else value


def check(rows, figures, whole_run=False, out=sys.stdout):
    """Prints the rows against the figures; returns the exit status of the policy."""
    status = 0
    for name, figure, op, expression, unit, against in rows:
        value = evaluate(figure, figures)
        goal = evaluate(expression, figures) if op else None
        if value is None or (op and goal is None):
            if not whole_run:
                continue  # another benchmark script's figure
            shown, verdict = "-", "not measured" if op else "(not measured)"
            if op:
                status = 1
        else:
            shown = f"{value:.4g}"
            if not op:
                verdict = ""
            elif COMPARISONS[op](value, goal):
                verdict = "met"
            else:
                verdict, status = "NOT MET", 1
        goal_text = f"{op} {expression}" if op else "a figure"
        print(f"  {name:56s} {shown:>9s} {unit:11s} {goal_text:26s} {verdict:12s} ({against})", file=out)
    return status


def report(figures, out=sys.stdout):
    """For one benchmark script: its own figures against the table; the exit status."""
    print("\nFigures and goals:", file=out)
    return check(read_table(), figures, out=out)


def gbench(paths):
    status = 0
    for path in paths:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        for b in data["benchmarks"]:
            name = re.sub(r"[^A-Za-z0-9_]", "_", b["run_name"])
            if b.get("error_occurred"):
                print(f"# {b['run_name']}: {b.get('error_message')}", file=sys.stderr)
                status = 1
                continue
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
            if b.get("aggregate_name") == "median":
                print(f"{name}_US {b['cpu_time'] * scale:.3f}")
            elif b.get("aggregate_name") == "cv":
                print(f"{name}_CV {b['cpu_time']:.4f}")
    return status


def main(args):
    if args[:1] == ["gbench"]:
        return gbench(args[1:])
    if args[:1] != ["check"]:
        print(__doc__, file=sys.stderr)
        return 2
    args = args[1:]
    whole_run, table = False, GOALS
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--all":
            whole_run = True
        elif option == "--goals" and args:
            table = args.pop(0)
        else:
            print(f"unknown option {option}", file=sys.stderr)
            return 2
    try:
        rows = read_table(table)
        figures = read_figures(args)
    except (OSError, TableError) as e:
        print(f"bench_figures: {e}", file=sys.stderr)
        return 2
    return check(rows, figures, whole_run)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

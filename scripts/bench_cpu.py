"""What the bench scripts measure a program's CPU time with."""
import os


def cpu_ns(pid):
    """CPU time of every thread of a process so far, in nanoseconds (/proc/PID/task/*/schedstat)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that has just ended
    return total

#!/usr/bin/env python3
"""Reads what the sound tests recorded.

  analyse.py sound RAW            prints "onsets N loud L seconds S" for a recording
                                  (raw signed 16-bit mono at 22050 Hz): loud samples are
                                  above 3000 in size, an onset is a loud sample after at
                                  least 100 ms without one
  analyse.py tail RAW SECONDS     loud samples in the recording's last SECONDS
  analyse.py plays LOG FROM TO    plays a second in the game's log (lines "TIME ... play N",
                                  TIME as yyyy-MM-ddTHH:mm:ss.zzz) between the times FROM and TO
  analyse.py count LOG FROM TO    the number of those plays
"""
import array
import datetime
import sys

RATE = 22050
LOUD = 3000


def samples(path):
    data = open(path, "rb").read()
    a = array.array("h")
    a.frombytes(data[: len(data) // 2 * 2])
    if sys.byteorder == "big":
        a.byteswap()
    return a


def sound(path):
    a = samples(path)
    onsets, loud, last = 0, 0, -RATE
    for i, v in enumerate(a):
        if abs(v) > LOUD:
            loud += 1
            if i - last > RATE // 10:
                onsets += 1
            last = i
    print(f"onsets {onsets} loud {loud} seconds {len(a) / RATE:.2f}")


def tail(path, seconds):
    a = samples(path)
    print(sum(1 for v in a[-int(float(seconds) * RATE):] if abs(v) > LOUD))


def count_plays(log, t0, t1):
    count = 0
    for line in open(log, errors="replace"):
        parts = line.split()
        if len(parts) >= 3 and parts[-2] == "play":
            try:
                t = datetime.datetime.fromisoformat(parts[0])
            except ValueError:
                continue
            count += t0 <= t < t1
    return count


def plays(log, start, end):
    t0, t1 = datetime.datetime.fromisoformat(start), datetime.datetime.fromisoformat(end)
    print(f"{count_plays(log, t0, t1) / (t1 - t0).total_seconds():.1f}")


def count(log, start, end):
    print(count_plays(log, datetime.datetime.fromisoformat(start), datetime.datetime.fromisoformat(end)))


{"sound": sound, "tail": tail, "plays": plays, "count": count}[sys.argv[1]](*sys.argv[2:])

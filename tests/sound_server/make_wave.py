#!/usr/bin/env python3
"""Writes a wave file for the sound tests.

  make_wave.py PATH RATE CHANNELS BITS SIZE
    RATE      samples a second (1000 to 192000)
    CHANNELS  1 or 2
    BITS      8, 16, 24 or 32 (integer PCM)
    SIZE      "0.3s" for that many seconds, "2M" for a file of that many MiB in all
The sound is loud for its first 0.2 s (a 250 Hz square wave, or as loud as a slow rate
allows), silence after: a test hears it, and a long file costs nothing to write.
"""
import struct
import sys

path, rate, channels, bits, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
block = channels * bits // 8
header = 44
if size.endswith("s"):
    frames = int(float(size[:-1]) * rate)
else:
    frames = (int(size[:-1]) * 1024 * 1024 - header) // block
data_bytes = frames * block


def sample(value):  # value in -1..1
    if bits == 8:
        return bytes([int(128 + value * 100)])
    full = int(value * 0.6 * (1 << (bits - 1)))
    return full.to_bytes(bits // 8, "little", signed=True)


loud_frames = min(frames, int(0.2 * rate))
period = max(2, rate // 250)
high, low = sample(1.0) * channels, sample(-1.0) * channels
silence = sample(0.0) * channels
with open(path, "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + data_bytes + (data_bytes & 1)) + b"WAVE")
    f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * block, block, bits))
    f.write(b"data" + struct.pack("<I", data_bytes))
    f.write(b"".join(high if (i % period) < period // 2 else low for i in range(loud_frames)))
    rest = frames - loud_frames
    chunk = silence * 65536
    while rest > 0:
        n = min(rest, 65536)
        f.write(chunk[: n * block])
        rest -= n
    if data_bytes & 1:
        f.write(b"\0")

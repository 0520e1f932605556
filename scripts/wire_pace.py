#!/usr/bin/env python3
"""Runs one `framewright update ... FW FR PW PR FIRMWARE BANK` command (given after `--`), stamps
each status line as it comes, and prints the time the transfers took against the ideal wire time
of every frame and answer at the line's pace (10 bits per byte): 1.00 would be a line that never
idles. The fixed pauses of the sequence between its steps are not counted.

    wire_pace.py --label NAME --baud 115200 -- COMMAND ARGS...
"""
import argparse
import os
import subprocess
import sys
import time

BLOCK = 128
WRITE_BYTES = 2 * BLOCK + 17 + len("O.K.\r\n")  # a block write frame and its answer
READ_BYTES = 15 + 2 * BLOCK + 2                  # a block read frame and its data answer
# The console tool's pauses inside a stage (Sequence_Settings): after the firmware write 200 ms and
# 300 ms around its checksum record; between the bank image's write and its read-back 500 ms.
FIRMWARE_PAUSES = 0.2 + 0.3
PROJECT_PAUSES = 0.5


def blocks(size):
    return size // BLOCK + 1  # one more than whole blocks when the size is a multiple of 128


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--label", required=True)
    parser.add_argument("--baud", type=int, default=115200)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    firmware, bank = command[-2], command[-1]
    sizes = [os.path.getsize(p.replace("Z:", "").replace("\\", "/")) for p in (firmware, bank)]

    stamps = {}
    output = []
    started = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    pending = b""
    while True:
        chunk = child.stdout.read1(4096)
        if not chunk:
            break
        now = time.monotonic()
        pending += chunk
        while True:
            cut = min((i for i in (pending.find(b"\n"), pending.find(b"\r")) if i >= 0), default=-1)
            if cut < 0:
                break
            line, pending = pending[:cut].decode(errors="replace").strip(), pending[cut + 1:]
            if line:
                stamps.setdefault(line, now)
                if "%" not in line:
                    output.append(line)
    status = child.wait()
    for line in output:
        print("  " + line)
    needed = ["FIRMWARE: Write in Progress...", "FIRMWARE: OK", "PROJECT: Write in Progress...", "PROJECT: OK"]
    if status != 0 or any(n not in stamps for n in needed):
        print(f"{args.label}: the update did not end OK (exit {status})", file=sys.stderr)
        return 1
    transfer = (stamps["FIRMWARE: OK"] - stamps["FIRMWARE: Write in Progress..."] - FIRMWARE_PAUSES) + \
               (stamps["PROJECT: OK"] - stamps["PROJECT: Write in Progress..."] - PROJECT_PAUSES)
    ideal = sum(blocks(s) for s in sizes) * (WRITE_BYTES + READ_BYTES) * 10.0 / args.baud
    print(f"{args.label}: transfer {transfer:.2f} s, ideal wire time {ideal:.2f} s: ratio {transfer / ideal:.3f} "
          f"(whole run {time.monotonic() - started:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

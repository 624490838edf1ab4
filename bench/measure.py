#!/usr/bin/env python3
"""Runs a command and prints its wall time, peak memory and output line count.

    measure.py LABEL COMMAND [ARG...]

Prints one line: LABEL seconds=<s> max_rss_mib=<MiB> lines=<n>. Extra
environment for the command is taken from this process's environment.
"""
import resource
import subprocess
import sys
import time


def main():
    label, command = sys.argv[1], sys.argv[2:]
    start = time.monotonic()
    done = subprocess.run(command, stdout=subprocess.PIPE, check=False)
    seconds = time.monotonic() - start
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    lines = done.stdout.count(b"\n")
    print(f"{label} seconds={seconds:.3f} max_rss_mib={usage.ru_maxrss / 1024:.1f} "
          f"lines={lines} status={done.returncode}")
    return done.returncode


if __name__ == "__main__":
    sys.exit(main())

"""Runs programs in turn, round by round, and prints their medians.

Usage: alternate.py RUNS BASES NAME=COMMAND...
  Each NAME=COMMAND is a program to time (COMMAND split at blanks); BASES
  names, comma-separated, the floors the others are compared with. Each round runs
  every program once; each takes each place in a round equally often, so a
  machine whose speed drifts slows all alike. Figures per program: wall time
  from start to exit, CPU time (user and system) and peak resident memory;
  a ratio is the median of the rounds' ratios.
"""
import os
import statistics
import subprocess
import sys
import time


def run(cmd):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit("bench: %s ended with %d" % (" ".join(cmd), code))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    runs, base = int(sys.argv[1]), sys.argv[2]
    programs = {}
    for program in sys.argv[3:]:
        name, _, cmd = program.partition("=")
        programs[name] = cmd.split()
    names = list(programs)
    bases = base.split(",")
    for _ in range(2):  # warm-up, which also proves that each paints and ends
        for name in names:
            run(programs[name])
    figures = {name: [] for name in names}
    for i in range(runs):
        order = names[i % len(names):] + names[:i % len(names)]
        for name in order:
            figures[name].append(run(programs[name]))
    med = lambda xs: statistics.median(xs)
    for name in names:
        f = figures[name]
        print("  %-14s wall %6.1f ms  cpu %6.1f ms  peak RSS %6.1f MiB" % (
            name, 1000 * med([x[0] for x in f]), 1000 * med([x[1] for x in f]), med([x[2] for x in f])))
    for b in bases:
        for name in names:
            if name in bases:
                continue
            pairs = list(zip(figures[name], figures[b]))
            print("  %-14s / %-8s wall %.3f  cpu %.3f  RSS %+.1f MiB" % (
                name, b, med([a[0] / c[0] for a, c in pairs]), med([a[1] / c[1] for a, c in pairs]),
                med([x[2] for x in figures[name]]) - med([x[2] for x in figures[b]])))


main()

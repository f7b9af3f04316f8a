#!/usr/bin/env python3
# Instructions executed per source line of one function, from a callgrind profile made with
# --dump-instr=yes. Counts do not swing with the machine's load, so two builds of the interpreter
# can be compared by them where their times cannot be told apart (see docs/benchmarks.md).
#
#   callgrind_lines.py PROFILE BINARY [FUNCTION] [COUNT]
#
# PROFILE is callgrind's output; BINARY the executable whose code it counted, with its debug
# information (the build's own, whose .dwo files llvm-symbolizer reads: valgrind itself is run on
# a copy stripped of it, see docs/benchmarks.md). FUNCTION is a part of the function's name
# (default "Loop<true>", the interpreter's fast loop); COUNT the number of lines shown (default 40).
# A call's cost is left out (only the function's own instructions are counted).
import collections
import re
import subprocess
import sys


def own_costs(profile, function):
    cost = collections.Counter()
    inside = False
    addr = 0
    after_call = False
    names = {}
    compressed = re.compile(r"^(c?fn)=\((\d+)\)(?: (.*))?$")
    entry = re.compile(r"^(0x[0-9a-f]+|[+-]\d+|\*)\s+\S+\s+(\d+)")
    with open(profile) as f:
        for line in f:
            # Function names are compressed: "(id) name" where one first appears (on a fn= or cfn=
            # line), "(id)" alone after that.
            named = compressed.match(line)
            if named and named.group(3):
                names[named.group(2)] = named.group(3)
            if line.startswith("fn="):
                inside = function in (names.get(named.group(2), "") if named else line)
                continue
            if not inside or line.startswith(("cfn=", "cfi=", "cob=")):
                continue
            if line.startswith("calls="):
                after_call = True  # the next entry is the call's inclusive cost
                continue
            m = entry.match(line)
            if not m:
                continue
            a = m.group(1)
            if a.startswith("0x"):
                addr = int(a, 16)
            elif a[0] in "+-":
                addr += int(a)
            if after_call:
                after_call = False
                continue
            cost[addr] += int(m.group(2))
    return cost


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__ or "usage: callgrind_lines.py PROFILE BINARY [FUNCTION] [COUNT]")
    profile, binary = sys.argv[1], sys.argv[2]
    function = sys.argv[3] if len(sys.argv) > 3 else "Loop<true>"
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 40
    cost = own_costs(profile, function)
    if not cost:
        sys.exit(f"no instructions of a function named like {function!r} in {profile}")
    addrs = sorted(cost)
    out = subprocess.run(["llvm-symbolizer", "--obj=" + binary, "--inlining=false", "--functions=none"],
                         input="\n".join(hex(a) for a in addrs), capture_output=True, text=True, check=True).stdout
    places = [p.strip() for p in out.split("\n\n")]
    by_line = collections.Counter()
    for a, place in zip(addrs, places):
        # file:line:column -> file:line, the file without its directories
        by_line[":".join(place.split("/")[-1].split(":")[:2])] += cost[a]
    total = sum(cost.values())
    print(f"{total} instructions in {function}")
    for place, c in by_line.most_common(count):
        print(f"{c:14d} {100.0 * c / total:5.1f}%  {place}")


if __name__ == "__main__":
    main()

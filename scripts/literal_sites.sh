#!/usr/bin/env bash
# Lists the places in game/ that make a string value from text at each call: an Arg built from a
# literal, or from a const char* (a text put together at run time, or a literal reached through a
# pointer, which needs a look by hand). It compiles every game source, syntax only, against a copy
# of the contract whose text constructor is split in two deprecated overloads, one that a literal
# meets and one that a pointer meets, and collects the warnings.
#
#   scripts/literal_sites.sh [repository root]
#
# Output: file:line <TAB> literal|pointer <TAB> conversions on the line <TAB> the line; the totals
# go to stderr. Exits 1 when a literal site is left: each literal should be one of its source's
# constants (a Const).
set -u
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ov/game/core" "$work/logs"
python3 - "$root/game/core/Contract.h" "$work/ov/game/core/Contract.h" <<'PY'
import sys
src = open(sys.argv[1]).read()
old = '    Arg(const char* s) : v() { RValue_SetString(&v, s); }\n'
if old not in src:
    sys.exit('literal_sites: the contract\'s text constructor was not found')
new = ('    template <std::size_t N>\n'
       '    [[deprecated("KZLIT literal")]] Arg(const char (&s)[N]) : v() { RValue_SetString(&v, s); }\n'
       '    template <class P, std::enable_if_t<std::is_convertible_v<P, const char*> &&\n'
       '                                        !std::is_array_v<std::remove_reference_t<P>> &&\n'
       '                                        !std::is_same_v<std::decay_t<P>, std::nullptr_t>, int> = 0>\n'
       '    [[deprecated("KZLIT pointer")]] Arg(P&& s) : v() { RValue_SetString(&v, s); }\n')
src = src.replace(old, new).replace('#include <cstdint>\n', '#include <cstddef>\n#include <cstdint>\n', 1)
open(sys.argv[2], 'w').write(src)
PY
check() {
    ${CXX:-c++} -std=c++20 -fsyntax-only -Wdeprecated-declarations -I"$work/ov" -I"$root" -isystem /usr/include/json-c \
        -isystem /usr/include/SDL2 -fdiagnostics-plain-output -fno-diagnostics-show-caret "$root/$1" \
        > "$work/logs/${1//\//_}.log" 2>&1
}
export -f check
export work root
(cd "$root" && ls game/*/*.cpp | grep -v -E '^game/(standin|scenarios)/') | xargs -P 4 -I{} bash -c 'check {}'
cat "$work"/logs/*.log > "$work/all.log"
python3 - "$work/all.log" "$root" <<'PY'
import collections, re, sys
log, root = sys.argv[1], sys.argv[2]
rows, errors = collections.Counter(), []
for line in open(log, errors='replace'):
    if ': error:' in line:
        errors.append(line.strip())
        continue
    m = re.match(r'(\S+?):(\d+):\d+: warning.*KZLIT (\w+)', line)
    if m:
        rows[(m.group(1).replace(root + '/', ''), int(m.group(2)), m.group(3))] += 1
sources = {}
for (f, ln, kind), n in sorted(rows.items()):
    if f not in sources:
        sources[f] = open(root + '/' + f, encoding='utf-8', errors='replace').read().split('\n')
    print(f"{f}:{ln}\t{kind}\t{n}\t{sources[f][ln - 1].strip()}")
total = collections.Counter()
for (f, ln, kind), n in rows.items():
    total[kind] += n
for e in errors[:20]:
    print('# ' + e, file=sys.stderr)
print(f"# conversions: literal {total['literal']}, pointer {total['pointer']} (on {len(rows)} lines)", file=sys.stderr)
sys.exit(2 if errors else 1 if total['literal'] else 0)
PY

#!/bin/sh
# Compiler launcher of the targets with a precompiled header: pch-launcher.sh <ccache> <compiler> <args>...
# Making the header (-o ....gch) runs the compiler itself on a fresh output: the command forces in
# the header whose precompiled form it writes, so a .gch left from the last build would be picked up
# in its place and carried over, stale, after a header it holds has changed; and a cached result is
# not trusted for it. Every other compile goes through ccache, with the two sloppiness items it needs
# to cache sources that use a precompiled header.
ccache=$1
shift
out=""
prev=""
for arg in "$@"; do
  [ "$prev" = "-o" ] && out=$arg
  prev=$arg
done
case "$out" in
  *.gch)
    rm -f "$out"
    exec "$@"
    ;;
esac
CCACHE_SLOPPINESS=pch_defines,time_macros exec "$ccache" "$@"

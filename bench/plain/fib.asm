; function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
.args 1
push.v arguments.argument0
pushi.e 2
set.i.v lt
bf recurse
push.v arguments.argument0
ret.v
recurse:
push.v arguments.argument0
pushi.e 1
sub.i.v
call.i fib/1
push.v arguments.argument0
pushi.e 2
sub.i.v
call.i fib/1
add.v.v
ret.v

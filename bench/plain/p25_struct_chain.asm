; var a = {b: {c: {n: 0, m: 0}}, k: 0};
; for (var i = 0; i < 1000000; i++) {
;     a.b.c.n = a.b.c.n + i % 3;
;     a.k = a.k + 1;
;     with (a.b.c) m = m + n % 5;
; }
; return a.b.c.n + a.k + a.b.c.m;
pushi.e 0
conv.i.v
push.s "k"
conv.s.v
pushi.e 0
conv.i.v
push.s "m"
conv.s.v
pushi.e 0
conv.i.v
push.s "n"
conv.s.v
call.i @@NewObject@@/4
push.s "c"
conv.s.v
call.i @@NewObject@@/2
push.s "b"
conv.s.v
call.i @@NewObject@@/4
pop.v.v local.a
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 1000000
set.i.v lt
bf done
pushloc.v a
pushi.e -9
push.v stack.b
pushi.e -9
push.v stack.c
pushi.e -9
push.v stack.n
pushloc.v i
pushi.e 3
mod.i.v
add.v.v
pushloc.v a
pushi.e -9
push.v stack.b
pushi.e -9
push.v stack.c
pushi.e -9
pop.v.v stack.n
pushloc.v a
pushi.e -9
push.v stack.k
pushi.e 1
add.i.v
pushloc.v a
pushi.e -9
pop.v.v stack.k
pushloc.v a
pushi.e -9
push.v stack.b
pushi.e -9
push.v stack.c
pushi.e -9
pushenv wend
wbody:
push.v self.m
push.v self.n
pushi.e 5
mod.i.v
add.v.v
pop.v.v self.m
wend:
popenv wbody
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
done:
pushloc.v a
pushi.e -9
push.v stack.b
pushi.e -9
push.v stack.c
pushi.e -9
push.v stack.n
pushloc.v a
pushi.e -9
push.v stack.k
add.v.v
pushloc.v a
pushi.e -9
push.v stack.b
pushi.e -9
push.v stack.c
pushi.e -9
push.v stack.m
add.v.v
ret.v

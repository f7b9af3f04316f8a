; var n = 200000; var seen = []; for (var k = 0; k < n; k++) seen[k] = 0;
; var q = []; array_push(q, 1); seen[1] = 1; var head = 0; var total = 0;
; while (head < array_length(q)) {
;     var v = q[head]; head++; total = (total + v % 100) % 1000000;
;     var a = (v * 2 + 1) % n; var b = v % 2 == 0 ? (v + 7) % n : (v * 3) % n;
;     if (seen[a] == 0) { seen[a] = 1; array_push(q, a); }
;     if (seen[b] == 0) { seen[b] = 1; array_push(q, b); }
; }
; return total * 1000 + array_length(q);
push.i 200000
pop.v.i local.n
call.i @@NewVXLArray@@/0
pop.v.v local.seen
pushi.e 0
pop.v.i local.k
fill:
pushloc.v k
pushloc.v n
set.v.v lt
bf filled
pushi.e 0
conv.i.v
pushloc.v k
conv.v.i
pop.v.v local.seen[]
pushloc.v k
push.e 1
add.i.v
pop.v.v local.k
b fill
filled:
call.i @@NewVXLArray@@/0
pop.v.v local.q
pushi.e 1
conv.i.v
pushloc.v q
call.i array_push/2
popz.v
pushi.e 1
conv.i.v
pushi.e 1
pop.v.v local.seen[]
pushi.e 0
pop.v.i local.head
pushi.e 0
pop.v.i local.total
cond:
pushloc.v head
pushloc.v q
call.i array_length/1
set.v.v lt
bf done
pushloc.v head
conv.v.i
push.v local.q[]
pop.v.v local.v
pushloc.v head
push.e 1
add.i.v
pop.v.v local.head
pushloc.v total
pushloc.v v
pushi.e 100
mod.i.v
add.v.v
push.i 1000000
mod.i.v
pop.v.v local.total
pushloc.v v
pushi.e 2
mul.i.v
pushi.e 1
add.i.v
pushloc.v n
mod.v.v
pop.v.v local.a
pushloc.v v
pushi.e 2
mod.i.v
pushi.e 0
set.i.v eq
bf odd
pushloc.v v
pushi.e 7
add.i.v
pushloc.v n
mod.v.v
b chosen
odd:
pushloc.v v
pushi.e 3
mul.i.v
pushloc.v n
mod.v.v
chosen:
pop.v.v local.b
pushloc.v a
conv.v.i
push.v local.seen[]
pushi.e 0
set.i.v eq
bf nota
pushi.e 1
conv.i.v
pushloc.v a
conv.v.i
pop.v.v local.seen[]
pushloc.v a
pushloc.v q
call.i array_push/2
popz.v
nota:
pushloc.v b
conv.v.i
push.v local.seen[]
pushi.e 0
set.i.v eq
bf cond
pushi.e 1
conv.i.v
pushloc.v b
conv.v.i
pop.v.v local.seen[]
pushloc.v b
pushloc.v q
call.i array_push/2
popz.v
b cond
done:
pushloc.v total
push.i 1000
mul.i.v
pushloc.v q
call.i array_length/1
add.v.v
ret.v

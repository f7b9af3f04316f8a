; var n = 2000; var a = []; for (var k = 0; k < n; k++) a[k] = (k * 7919) % 2003;
; for (var i = 0; i < n - 1; i++) for (var j = 0; j < n - 1 - i; j++)
;     if (a[j] > a[j + 1]) { var t = a[j]; a[j] = a[j + 1]; a[j + 1] = t; }
; var s = 0; for (k = 0; k < n; k++) s = s + a[k] * k; return s;
push.i 2000
pop.v.i local.n
call.i @@NewVXLArray@@/0
pop.v.v local.a
pushi.e 0
pop.v.i local.k
fill:
pushloc.v k
pushloc.v n
set.v.v lt
bf filled
pushloc.v k
push.i 7919
mul.i.v
push.i 2003
mod.i.v
pushloc.v k
conv.v.i
pop.v.v local.a[]
pushloc.v k
push.e 1
add.i.v
pop.v.v local.k
b fill
filled:
pushi.e 0
pop.v.i local.i
outer:
pushloc.v i
pushloc.v n
pushi.e 1
sub.i.v
set.v.v lt
bf sorted
pushi.e 0
pop.v.i local.j
inner:
pushloc.v j
pushloc.v n
pushi.e 1
sub.i.v
pushloc.v i
sub.v.v
set.v.v lt
bf nexti
pushloc.v j
conv.v.i
push.v local.a[]
pushloc.v j
pushi.e 1
add.i.v
conv.v.i
push.v local.a[]
set.v.v gt
bf nextj
pushloc.v j
conv.v.i
push.v local.a[]
pop.v.v local.t
pushloc.v j
pushi.e 1
add.i.v
conv.v.i
push.v local.a[]
pushloc.v j
conv.v.i
pop.v.v local.a[]
pushloc.v t
pushloc.v j
pushi.e 1
add.i.v
conv.v.i
pop.v.v local.a[]
nextj:
pushloc.v j
push.e 1
add.i.v
pop.v.v local.j
b inner
nexti:
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b outer
sorted:
pushi.e 0
pop.v.i local.s
pushi.e 0
pop.v.i local.k
sum:
pushloc.v k
pushloc.v n
set.v.v lt
bf done
pushloc.v s
pushloc.v k
conv.v.i
push.v local.a[]
pushloc.v k
mul.v.v
add.v.v
pop.v.v local.s
pushloc.v k
push.e 1
add.i.v
pop.v.v local.k
b sum
done:
pushloc.v s
ret.v

; var n = 500000; var f = []; for (var i = 0; i < n; i++) f[i] = 1;
; var count = 0;
; for (i = 2; i < n; i++) if (f[i] == 1) { count++; for (var j = i * i; j < n; j += i) f[j] = 0; }
; return count;
push.i 500000
pop.v.i local.n
call.i @@NewVXLArray@@/0
pop.v.v local.f
pushi.e 0
pop.v.i local.i
fill:
pushloc.v i
pushloc.v n
set.v.v lt
bf filled
pushi.e 1
conv.i.v
pushloc.v i
conv.v.i
pop.v.v local.f[]
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b fill
filled:
pushi.e 0
pop.v.i local.count
pushi.e 2
pop.v.i local.i
scan:
pushloc.v i
pushloc.v n
set.v.v lt
bf done
pushloc.v i
conv.v.i
push.v local.f[]
pushi.e 1
set.i.v eq
bf nexti
pushloc.v count
push.e 1
add.i.v
pop.v.v local.count
pushloc.v i
pushloc.v i
mul.v.v
pop.v.v local.j
mark:
pushloc.v j
pushloc.v n
set.v.v lt
bf nexti
pushi.e 0
conv.i.v
pushloc.v j
conv.v.i
pop.v.v local.f[]
pushloc.v j
pushloc.v i
add.v.v
pop.v.v local.j
b mark
nexti:
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b scan
done:
pushloc.v count
ret.v

; var total = 0;
; for (var n = 1; n < 60000; n++) { var x = n; while (x != 1) { if (x % 2 == 0) x = x div 2; else x = 3 * x + 1; total++; } }
; return total;
pushi.e 0
pop.v.i local.total
pushi.e 1
pop.v.i local.n
outer:
pushloc.v n
push.i 60000
set.i.v lt
bf done
pushloc.v n
pop.v.v local.x
walk:
pushloc.v x
pushi.e 1
set.i.v ne
bf nextn
pushloc.v x
pushi.e 2
mod.i.v
pushi.e 0
set.i.v eq
bf odd
pushloc.v x
pushi.e 2
rem.i.v
pop.v.v local.x
b counted
odd:
pushi.e 3
pushloc.v x
mul.v.i
pushi.e 1
add.i.v
pop.v.v local.x
counted:
pushloc.v total
push.e 1
add.i.v
pop.v.v local.total
b walk
nextn:
pushloc.v n
push.e 1
add.i.v
pop.v.v local.n
b outer
done:
pushloc.v total
ret.v

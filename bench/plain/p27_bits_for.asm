; var x = 12345; var h = 0;
; for (var i = 0; i < 2000000; i++) {
;     x = x ^ ((x << 5) & 0xFFFFF); x = x ^ (x >> 3); x = (x | 1) & 0xFFFFF;
;     h = (h + (x div 7) + (x & 255)) & 0xFFFFFF;
; }
; return h;
push.i 12345
pop.v.i local.x
pushi.e 0
pop.v.i local.h
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 2000000
set.i.v lt
bf done
pushloc.v x
pushloc.v x
pushi.e 5
shl.i.v
push.i 1048575
and.i.v
xor.v.v
pop.v.v local.x
pushloc.v x
pushloc.v x
pushi.e 3
shr.i.v
xor.v.v
pop.v.v local.x
pushloc.v x
pushi.e 1
or.i.v
push.i 1048575
and.i.v
pop.v.v local.x
pushloc.v h
pushloc.v x
pushi.e 7
rem.i.v
add.v.v
pushloc.v x
pushi.e 255
and.i.v
add.v.v
push.i 16777215
and.i.v
pop.v.v local.h
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
done:
pushloc.v h
ret.v

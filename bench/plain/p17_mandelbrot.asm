; var count = 0;
; for (var py = 0; py < 120; py++) for (var px = 0; px < 160; px++) {
;     var cx = px * 0.01875 - 2.0; var cy = py * 0.02 - 1.2; var zx = 0; var zy = 0; var k = 0;
;     while (k < 500 && zx * zx + zy * zy < 4.0) { var t = zx * zx - zy * zy + cx; zy = 2 * zx * zy + cy; zx = t; k++; }
;     count += k;
; }
; return count;
pushi.e 0
pop.v.i local.count
pushi.e 0
pop.v.i local.py
rows:
pushloc.v py
pushi.e 120
set.i.v lt
bf done
pushi.e 0
pop.v.i local.px
cols:
pushloc.v px
pushi.e 160
set.i.v lt
bf nextrow
pushloc.v px
push.d 0.01875
mul.d.v
push.d 2.0
sub.d.v
pop.v.v local.cx
pushloc.v py
push.d 0.02
mul.d.v
push.d 1.2
sub.d.v
pop.v.v local.cy
pushi.e 0
pop.v.i local.zx
pushi.e 0
pop.v.i local.zy
pushi.e 0
pop.v.i local.k
iter:
pushloc.v k
push.i 500
set.i.v lt
bf stop
pushloc.v zx
pushloc.v zx
mul.v.v
pushloc.v zy
pushloc.v zy
mul.v.v
add.v.v
push.d 4.0
set.d.v lt
b joined
stop:
push.e 0
joined:
bf escaped
pushloc.v zx
pushloc.v zx
mul.v.v
pushloc.v zy
pushloc.v zy
mul.v.v
sub.v.v
pushloc.v cx
add.v.v
pop.v.v local.t
pushi.e 2
pushloc.v zx
mul.v.i
pushloc.v zy
mul.v.v
pushloc.v cy
add.v.v
pop.v.v local.zy
pushloc.v t
pop.v.v local.zx
pushloc.v k
push.e 1
add.i.v
pop.v.v local.k
b iter
escaped:
pushloc.v count
pushloc.v k
add.v.v
pop.v.v local.count
pushloc.v px
push.e 1
add.i.v
pop.v.v local.px
b cols
nextrow:
pushloc.v py
push.e 1
add.i.v
pop.v.v local.py
b rows
done:
pushloc.v count
ret.v

; var w = 64; var g = [];
; for (var y = 0; y < w; y++) { var row = []; for (var x = 0; x < w; x++) row[x] = (x * 3 + y * 5) % 7; g[y] = row; }
; for (var p = 0; p < 100; p++) for (y = 1; y < w - 1; y++) for (x = 1; x < w - 1; x++)
;     g[y][x] = (g[y - 1][x] + g[y + 1][x] + g[y][x - 1] + g[y][x + 1] + g[y][x]) % 10;
; var s = 0; for (y = 0; y < w; y++) for (x = 0; x < w; x++) s = s + g[y][x] * (x + y + 1); return s;
push.i 64
pop.v.i local.w
call.i @@NewVXLArray@@/0
pop.v.v local.g
pushi.e 0
pop.v.i local.y
rows:
pushloc.v y
pushloc.v w
set.v.v lt
bf built
call.i @@NewVXLArray@@/0
pop.v.v local.row
pushi.e 0
pop.v.i local.x
cols:
pushloc.v x
pushloc.v w
set.v.v lt
bf rowdone
pushloc.v x
pushi.e 3
mul.i.v
pushloc.v y
pushi.e 5
mul.i.v
add.v.v
pushi.e 7
mod.i.v
pushloc.v x
conv.v.i
pop.v.v local.row[]
pushloc.v x
push.e 1
add.i.v
pop.v.v local.x
b cols
rowdone:
pushloc.v row
pushloc.v y
conv.v.i
pop.v.v local.g[]
pushloc.v y
push.e 1
add.i.v
pop.v.v local.y
b rows
built:
pushi.e 0
pop.v.i local.p
passes:
pushloc.v p
pushi.e 100
set.i.v lt
bf passed
pushi.e 1
pop.v.i local.y
py:
pushloc.v y
pushloc.v w
pushi.e 1
sub.i.v
set.v.v lt
bf pnext
pushi.e 1
pop.v.i local.x
px:
pushloc.v x
pushloc.v w
pushi.e 1
sub.i.v
set.v.v lt
bf pynext
pushloc.v g
pushloc.v y
pushi.e 1
sub.i.v
conv.v.i
pushaf
pushloc.v x
conv.v.i
pushaf
pushloc.v g
pushloc.v y
pushi.e 1
add.i.v
conv.v.i
pushaf
pushloc.v x
conv.v.i
pushaf
add.v.v
pushloc.v g
pushloc.v y
conv.v.i
pushaf
pushloc.v x
pushi.e 1
sub.i.v
conv.v.i
pushaf
add.v.v
pushloc.v g
pushloc.v y
conv.v.i
pushaf
pushloc.v x
pushi.e 1
add.i.v
conv.v.i
pushaf
add.v.v
pushloc.v g
pushloc.v y
conv.v.i
pushaf
pushloc.v x
conv.v.i
pushaf
add.v.v
pushi.e 10
mod.i.v
pushloc.v g
pushloc.v y
conv.v.i
pushac
pushloc.v x
conv.v.i
popaf
pushloc.v x
push.e 1
add.i.v
pop.v.v local.x
b px
pynext:
pushloc.v y
push.e 1
add.i.v
pop.v.v local.y
b py
pnext:
pushloc.v p
push.e 1
add.i.v
pop.v.v local.p
b passes
passed:
pushi.e 0
pop.v.i local.s
pushi.e 0
pop.v.i local.y
sy:
pushloc.v y
pushloc.v w
set.v.v lt
bf done
pushi.e 0
pop.v.i local.x
sx:
pushloc.v x
pushloc.v w
set.v.v lt
bf synext
pushloc.v s
pushloc.v g
pushloc.v y
conv.v.i
pushaf
pushloc.v x
conv.v.i
pushaf
pushloc.v x
pushloc.v y
add.v.v
pushi.e 1
add.i.v
mul.v.v
add.v.v
pop.v.v local.s
pushloc.v x
push.e 1
add.i.v
pop.v.v local.x
b sx
synext:
pushloc.v y
push.e 1
add.i.v
pop.v.v local.y
b sy
done:
pushloc.v s
ret.v

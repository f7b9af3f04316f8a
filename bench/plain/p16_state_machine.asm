; var state = 0; var acc = 0;
; for (var i = 0; i < 3000000; i++) {
;     if (state == 0) { acc += 1; state = 1; } else if (state == 1) { acc += 2; state = 2; }
;     else if (state == 2) { acc -= 1; state = 3; } else { acc += i % 5; state = 0; }
; }
; return acc;
pushi.e 0
pop.v.i local.state
pushi.e 0
pop.v.i local.acc
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 3000000
set.i.v lt
bf done
pushloc.v state
pushi.e 0
set.i.v eq
bf s1
pushloc.v acc
pushi.e 1
add.i.v
pop.v.v local.acc
pushi.e 1
pop.v.i local.state
b step
s1:
pushloc.v state
pushi.e 1
set.i.v eq
bf s2
pushloc.v acc
pushi.e 2
add.i.v
pop.v.v local.acc
pushi.e 2
pop.v.i local.state
b step
s2:
pushloc.v state
pushi.e 2
set.i.v eq
bf s3
pushloc.v acc
pushi.e 1
sub.i.v
pop.v.v local.acc
pushi.e 3
pop.v.i local.state
b step
s3:
pushloc.v acc
pushloc.v i
pushi.e 5
mod.i.v
add.v.v
pop.v.v local.acc
pushi.e 0
pop.v.i local.state
step:
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
done:
pushloc.v acc
ret.v

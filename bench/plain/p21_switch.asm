; var names = []; names[0] = "add"; names[1] = "sub"; names[2] = "mul"; names[3] = "nop"; var acc = 0;
; for (var i = 0; i < 1000000; i++) {
;     switch (i % 7) { case 0: acc += 3; break; case 1: case 2: acc -= 1; break; case 3: acc += i % 4; break;
;                      case 5: acc -= 2; break; default: acc += 1; }
;     switch (names[i % 4]) { case "add": acc += 2; break; case "sub": acc -= 1; break;
;                             case "mul": acc += acc % 3; break; default: break; }
; }
; return acc;
call.i @@NewVXLArray@@/0
pop.v.v local.names
push.s "add"
pushi.e 0
pop.v.s local.names[]
push.s "sub"
pushi.e 1
pop.v.s local.names[]
push.s "mul"
pushi.e 2
pop.v.s local.names[]
push.s "nop"
pushi.e 3
pop.v.s local.names[]
pushi.e 0
pop.v.i local.acc
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 1000000
set.i.v lt
bf done
pushloc.v i
pushi.e 7
mod.i.v
dup.v 0
pushi.e 0
set.i.v eq
bt c0
dup.v 0
pushi.e 1
set.i.v eq
bt c12
dup.v 0
pushi.e 2
set.i.v eq
bt c12
dup.v 0
pushi.e 3
set.i.v eq
bt c3
dup.v 0
pushi.e 5
set.i.v eq
bt c5
b cdef
c0:
pushloc.v acc
pushi.e 3
add.i.v
pop.v.v local.acc
b s1end
c12:
pushloc.v acc
pushi.e 1
sub.i.v
pop.v.v local.acc
b s1end
c3:
pushloc.v acc
pushloc.v i
pushi.e 4
mod.i.v
add.v.v
pop.v.v local.acc
b s1end
c5:
pushloc.v acc
pushi.e 2
sub.i.v
pop.v.v local.acc
b s1end
cdef:
pushloc.v acc
pushi.e 1
add.i.v
pop.v.v local.acc
s1end:
popz.v
pushloc.v i
pushi.e 4
mod.i.v
conv.v.i
push.v local.names[]
dup.v 0
push.s "add"
set.s.v eq
bt sadd
dup.v 0
push.s "sub"
set.s.v eq
bt ssub
dup.v 0
push.s "mul"
set.s.v eq
bt smul
b s2end
sadd:
pushloc.v acc
pushi.e 2
add.i.v
pop.v.v local.acc
b s2end
ssub:
pushloc.v acc
pushi.e 1
sub.i.v
pop.v.v local.acc
b s2end
smul:
pushloc.v acc
pushloc.v acc
pushi.e 3
mod.i.v
add.v.v
pop.v.v local.acc
s2end:
popz.v
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
done:
pushloc.v acc
ret.v

; var ring = []; var live = 100000;
; for (var i = 0; i < 1000000; i++) ring[i % live] = {v: i};
; var s = 0; for (var j = 0; j < live; j++) s = s + ring[j].v; return s;
call.i @@NewVXLArray@@/0
pop.v.v local.ring
push.i 100000
pop.v.i local.live
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 1000000
set.i.v lt
bf filled
pushloc.v i
push.s "v"
conv.s.v
call.i @@NewObject@@/2
pushloc.v i
pushloc.v live
mod.v.v
conv.v.i
pop.v.v local.ring[]
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
filled:
pushi.e 0
pop.v.i local.s
pushi.e 0
pop.v.i local.j
sum:
pushloc.v j
pushloc.v live
set.v.v lt
bf done
pushloc.v s
pushloc.v j
conv.v.i
push.v local.ring[]
pushi.e -9
push.v stack.v
add.v.v
pop.v.v local.s
pushloc.v j
push.e 1
add.i.v
pop.v.v local.j
b sum
done:
pushloc.v s
ret.v

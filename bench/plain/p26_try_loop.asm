; var s = 0;
; for (var i = 0; i < 500000; i++) { try { s = s + may_fail(i); } catch (e) { s = s + 1; } }
; return s;
pushi.e 0
pop.v.i local.s
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 500000
set.i.v lt
bf done
push.i -1
conv.i.v
push.i &catch
conv.i.v
call.i @@try_hook@@/2
popz.v
pushloc.v s
pushloc.v i
call.i may_fail/1
add.v.v
pop.v.v local.s
call.i @@try_unhook@@/0
popz.v
b step
catch:
pop.v.v local.e
call.i @@finish_catch@@/0
popz.v
pushloc.v s
pushi.e 1
add.i.v
pop.v.v local.s
step:
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
done:
pushloc.v s
ret.v

; may_fail(k): if (k % 50 == 0) throw "fail"; return k % 7;
.args 1
push.v arguments.argument0
pushi.e 50
mod.i.v
pushi.e 0
set.i.v eq
bf ok
push.s "fail"
conv.s.v
call.i @@throw@@/1
popz.v
ok:
push.v arguments.argument0
pushi.e 7
mod.i.v
ret.v

 l: push.s "a\x41\n"
 pushenv struct l
 popenv exit
 pop.e.v -2 3
 dup.i 1 1
 set.i.v ge
 call.v 2
 pushref.i foo
 break.i -11 9
 .entry e
 push.v obj.x[]!
 push.l -0x10

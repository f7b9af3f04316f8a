; Generated from seqprops_node.gold: each statement is the comment above its code.
; let glob_frames = glob_frames + 1
        push.v global.frames
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frames
; if glob_frames == 2
        push.v global.frames
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; let i = glob_inst
        push.v global.inst
        pop.v.v local.i
; the evaluation nodes of the group and the text track
; let ng = i.activeTracks[0]
        pushloc.v i
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.activeTracks[]
        pop.v.v local.ng
; let nt = i.activeTracks[1]
        pushloc.v i
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.activeTracks[]
        pop.v.v local.nt
; show [ng.track == glob_g, nt.track == glob_t, ng.parent, ng.activeTracks]
        pushloc.v ng
        pushi.e -9
        push.v stack.activeTracks
        pushloc.v ng
        pushi.e -9
        push.v stack.parent
        pushloc.v nt
        pushi.e -9
        push.v stack.track
        push.v global.t
        set.v.v eq
        conv.b.v
        pushloc.v ng
        pushi.e -9
        push.v stack.track
        push.v global.g
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [ng.posx, ng.posy, ng.rotation, ng.scalex, ng.scaley, ng.xorigin, ng.yorigin]
        pushloc.v ng
        pushi.e -9
        push.v stack.yorigin
        pushloc.v ng
        pushi.e -9
        push.v stack.xorigin
        pushloc.v ng
        pushi.e -9
        push.v stack.scaley
        pushloc.v ng
        pushi.e -9
        push.v stack.scalex
        pushloc.v ng
        pushi.e -9
        push.v stack.rotation
        pushloc.v ng
        pushi.e -9
        push.v stack.posy
        pushloc.v ng
        pushi.e -9
        push.v stack.posx
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [ng.gain, ng.pitch, ng.falloffRef, ng.falloffMax, ng.falloffFactor, ng.imageindex, ng.imagespeed]
        pushloc.v ng
        pushi.e -9
        push.v stack.imagespeed
        pushloc.v ng
        pushi.e -9
        push.v stack.imageindex
        pushloc.v ng
        pushi.e -9
        push.v stack.falloffFactor
        pushloc.v ng
        pushi.e -9
        push.v stack.falloffMax
        pushloc.v ng
        pushi.e -9
        push.v stack.falloffRef
        pushloc.v ng
        pushi.e -9
        push.v stack.pitch
        pushloc.v ng
        pushi.e -9
        push.v stack.gain
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; track-specific values: preset on nodes of other tracks
; show [ng.spriteIndex, ng.emitterIndex, ng.soundIndex, ng.particleSystemID, ng.sequenceID, ng.sequence, ng.instanceID]
        pushloc.v ng
        pushi.e -9
        push.v stack.instanceID
        pushloc.v ng
        pushi.e -9
        push.v stack.sequence
        pushloc.v ng
        pushi.e -9
        push.v stack.sequenceID
        pushloc.v ng
        pushi.e -9
        push.v stack.particleSystemID
        pushloc.v ng
        pushi.e -9
        push.v stack.soundIndex
        pushloc.v ng
        pushi.e -9
        push.v stack.emitterIndex
        pushloc.v ng
        pushi.e -9
        push.v stack.spriteIndex
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; try ng.spriteIndex[0]
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v ng
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.spriteIndex[]
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_1
try_catch_1:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_1:
; a written matrix is rebuilt by the next position write
; set ng.matrix = [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1]
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/16
        pushloc.v ng
        pushi.e -9
        pop.v.v stack.matrix
; show ng.matrix
        pushloc.v ng
        pushi.e -9
        push.v stack.matrix
        call.i show_debug_message/1
        popz.v
; set ng.matrix[13] = 9
        push.d 9.0
        conv.d.v
        pushloc.v ng
        pushi.e -9
        push.d 13.0
        conv.d.v
        conv.v.i
        pop.v.v stack.matrix[]
; show [ng.matrix[12], ng.matrix[13]]
        pushloc.v ng
        pushi.e -9
        push.d 13.0
        conv.d.v
        conv.v.i
        push.v stack.matrix[]
        pushloc.v ng
        pushi.e -9
        push.d 12.0
        conv.d.v
        conv.v.i
        push.v stack.matrix[]
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try ng.matrix[16]
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v ng
        pushi.e -9
        push.d 16.0
        conv.d.v
        conv.v.i
        push.v stack.matrix[]
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_2
try_catch_2:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_2:
; try set ng.matrix[16] = 0
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        pushloc.v ng
        pushi.e -9
        push.d 16.0
        conv.d.v
        conv.v.i
        pop.v.v stack.matrix[]
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_3
try_catch_3:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_3:
; try set ng.matrix = [1, 2, 3]
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        pushloc.v ng
        pushi.e -9
        pop.v.v stack.matrix
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_4
try_catch_4:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_4:
; set ng.posx = 4
        push.d 4.0
        conv.d.v
        pushloc.v ng
        pushi.e -9
        pop.v.v stack.posx
; show ng.matrix
        pushloc.v ng
        pushi.e -9
        push.v stack.matrix
        call.i show_debug_message/1
        popz.v
; set ng.scalex = 2
        push.d 2.0
        conv.d.v
        pushloc.v ng
        pushi.e -9
        pop.v.v stack.scalex
; set ng.xorigin = 1
        push.d 1.0
        conv.d.v
        pushloc.v ng
        pushi.e -9
        pop.v.v stack.xorigin
; show [ng.matrix[0], ng.matrix[12], ng.xorigin]
        pushloc.v ng
        pushi.e -9
        push.v stack.xorigin
        pushloc.v ng
        pushi.e -9
        push.d 12.0
        conv.d.v
        conv.v.i
        push.v stack.matrix[]
        pushloc.v ng
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.matrix[]
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; colours: alpha, red, green, blue; an integer is 0xAARRGGBB
; show [ng.colormultiply, ng.colouradd]
        pushloc.v ng
        pushi.e -9
        push.v stack.colouradd
        pushloc.v ng
        pushi.e -9
        push.v stack.colormultiply
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set ng.coloradd[1] = 0.5
        push.d 0.5
        conv.d.v
        pushloc.v ng
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        pop.v.v stack.coloradd[]
; show ng.coloradd
        pushloc.v ng
        pushi.e -9
        push.v stack.coloradd
        call.i show_debug_message/1
        popz.v
; set ng.colormultiply = 1090486272
        push.d 1090486272.0
        conv.d.v
        pushloc.v ng
        pushi.e -9
        pop.v.v stack.colormultiply
; show ng.colourmultiply
        pushloc.v ng
        pushi.e -9
        push.v stack.colourmultiply
        call.i show_debug_message/1
        popz.v
; try set ng.colormultiply = [1, 1, 1]
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        pushloc.v ng
        pushi.e -9
        pop.v.v stack.colormultiply
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_5
try_catch_5:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_5:
; try set ng.coloradd = [1, 1, 1, 1, 1]
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/5
        pushloc.v ng
        pushi.e -9
        pop.v.v stack.coloradd
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_6
try_catch_6:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_6:
; try ng.colormultiply[4]
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v ng
        pushi.e -9
        push.d 4.0
        conv.d.v
        conv.v.i
        push.v stack.colormultiply[]
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_7
try_catch_7:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_7:
; try set ng.colormultiply[-1] = 0
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        pushloc.v ng
        pushi.e -9
        push.d -1.0
        conv.d.v
        conv.v.i
        pop.v.v stack.colormultiply[]
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_8
try_catch_8:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_8:
; text values: preset on a group node, and writes there do nothing
; show [ng.frameSizeX, ng.characterSpacing, ng.thickness, ng.effectsEnabled, ng.coreColor, ng.coreColor[9]]
        pushloc.v ng
        pushi.e -9
        push.d 9.0
        conv.d.v
        conv.v.i
        push.v stack.coreColor[]
        pushloc.v ng
        pushi.e -9
        push.v stack.coreColor
        pushloc.v ng
        pushi.e -9
        push.v stack.effectsEnabled
        pushloc.v ng
        pushi.e -9
        push.v stack.thickness
        pushloc.v ng
        pushi.e -9
        push.v stack.characterSpacing
        pushloc.v ng
        pushi.e -9
        push.v stack.frameSizeX
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; set ng.characterSpacing = 4
        push.d 4.0
        conv.d.v
        pushloc.v ng
        pushi.e -9
        pop.v.v stack.characterSpacing
; set ng.thickness = 3
        push.d 3.0
        conv.d.v
        pushloc.v ng
        pushi.e -9
        pop.v.v stack.thickness
; set ng.glowColour[1] = 1
        push.d 1.0
        conv.d.v
        pushloc.v ng
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        pop.v.v stack.glowColour[]
; show [ng.characterSpacing, ng.thickness, ng.glowColor]
        pushloc.v ng
        pushi.e -9
        push.v stack.glowColor
        pushloc.v ng
        pushi.e -9
        push.v stack.thickness
        pushloc.v ng
        pushi.e -9
        push.v stack.characterSpacing
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; on a text node the effect block is made with its defaults by the first effect write
; show [nt.thickness, nt.glowEnd, nt.outlineDist, nt.coreColor]
        pushloc.v nt
        pushi.e -9
        push.v stack.coreColor
        pushloc.v nt
        pushi.e -9
        push.v stack.outlineDist
        pushloc.v nt
        pushi.e -9
        push.v stack.glowEnd
        pushloc.v nt
        pushi.e -9
        push.v stack.thickness
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; set nt.thickness = 2
        push.d 2.0
        conv.d.v
        pushloc.v nt
        pushi.e -9
        pop.v.v stack.thickness
; show [nt.thickness, nt.glowEnd, nt.outlineDist, nt.glowStart, nt.effectsEnabled]
        pushloc.v nt
        pushi.e -9
        push.v stack.effectsEnabled
        pushloc.v nt
        pushi.e -9
        push.v stack.glowStart
        pushloc.v nt
        pushi.e -9
        push.v stack.outlineDist
        pushloc.v nt
        pushi.e -9
        push.v stack.glowEnd
        pushloc.v nt
        pushi.e -9
        push.v stack.thickness
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [nt.coreColor, nt.glowColour, nt.outlineColor, nt.shadowColour]
        pushloc.v nt
        pushi.e -9
        push.v stack.shadowColour
        pushloc.v nt
        pushi.e -9
        push.v stack.outlineColor
        pushloc.v nt
        pushi.e -9
        push.v stack.glowColour
        pushloc.v nt
        pushi.e -9
        push.v stack.coreColor
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; set nt.glowColour = 1090453504
        push.d 1090453504.0
        conv.d.v
        pushloc.v nt
        pushi.e -9
        pop.v.v stack.glowColour
; show nt.glowColor
        pushloc.v nt
        pushi.e -9
        push.v stack.glowColor
        call.i show_debug_message/1
        popz.v
; set nt.shadowColor = [0.5, 1, 0, 1]
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.5
        conv.d.v
        call.i @@NewVXLArray@@/4
        pushloc.v nt
        pushi.e -9
        pop.v.v stack.shadowColor
; set nt.shadowColor[2] = 1
        push.d 1.0
        conv.d.v
        pushloc.v nt
        pushi.e -9
        push.d 2.0
        conv.d.v
        conv.v.i
        pop.v.v stack.shadowColor[]
; set nt.shadowColor[0] = 0.25
        push.d 0.25
        conv.d.v
        pushloc.v nt
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.shadowColor[]
; show nt.shadowColour
        pushloc.v nt
        pushi.e -9
        push.v stack.shadowColour
        call.i show_debug_message/1
        popz.v
; try set nt.outlineColor = [1, 2]
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pushloc.v nt
        pushi.e -9
        pop.v.v stack.outlineColor
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_9
try_catch_9:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_9:
; try set nt.outlineColor[7] = 1
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v nt
        pushi.e -9
        push.d 7.0
        conv.d.v
        conv.v.i
        pop.v.v stack.outlineColor[]
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_10
try_catch_10:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_10:
; try nt.outlineColor[7]
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v nt
        pushi.e -9
        push.d 7.0
        conv.d.v
        conv.v.i
        push.v stack.outlineColor[]
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_11
try_catch_11:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_11:
; set nt.effectsEnabled = True
        push.b true
        conv.b.v
        pushloc.v nt
        pushi.e -9
        pop.v.v stack.effectsEnabled
; set nt.characterSpacing = 1.5
        push.d 1.5
        conv.d.v
        pushloc.v nt
        pushi.e -9
        pop.v.v stack.characterSpacing
; set nt.frameSizeX = 100
        push.d 100.0
        conv.d.v
        pushloc.v nt
        pushi.e -9
        pop.v.v stack.frameSizeX
; show [nt.effectsEnabled, nt.characterSpacing, nt.frameSizeX, nt.lineSpacing]
        pushloc.v nt
        pushi.e -9
        push.v stack.lineSpacing
        pushloc.v nt
        pushi.e -9
        push.v stack.frameSizeX
        pushloc.v nt
        pushi.e -9
        push.v stack.characterSpacing
        pushloc.v nt
        pushi.e -9
        push.v stack.effectsEnabled
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_0:

; Create event of obj_progress: read how many runs came before from progress.ini and the bars of
; those runs from progress.bin (both in the save area, $XDG_DATA_HOME/progress/), add this run,
; and save both files again.
;
; The ini file: [progress] runs = the number of runs so far.
        push.s "progress.ini"
        conv.s.v
        call.i ini_open/1
        popz.v
        pushi.e 0
        conv.i.v
        push.s "runs"
        conv.s.v
        push.s "progress"
        conv.s.v
        call.i ini_read_real/3
        pop.v.v self.runs
        call.i ini_close/0
        popz.v
; The buffer file: one byte per run, the run's number. A first run starts an empty grow buffer.
        push.s "progress.bin"
        conv.s.v
        call.i buffer_load/1
        pop.v.v self.buf
        push.v self.buf
        call.i buffer_exists/1
        conv.v.b
        bt have_buffer
        pushi.e 1
        conv.i.v
        pushi.e 1
        conv.i.v
        pushi.e 0
        conv.i.v
        call.i buffer_create/3
        pop.v.v self.buf
have_buffer:
; This run.
        push.v self.runs
        pushi.e 1
        add.i.v
        pop.v.v self.runs
        push.s "progress.ini"
        conv.s.v
        call.i ini_open/1
        popz.v
        push.v self.runs
        push.s "runs"
        conv.s.v
        push.s "progress"
        conv.s.v
        call.i ini_write_real/3
        popz.v
        call.i ini_close/0
        popz.v
; Append the run's byte at the end of the buffer and save it.
        pushi.e 0
        conv.i.v
        pushi.e 2
        conv.i.v
        push.v self.buf
        call.i buffer_seek/3
        popz.v
        push.v self.runs
        pushi.e 1
        conv.i.v
        push.v self.buf
        call.i buffer_write/3
        popz.v
        push.s "progress.bin"
        conv.s.v
        push.v self.buf
        call.i buffer_save/2
        popz.v
        push.v self.buf
        call.i buffer_get_used_size/1
        pop.v.v self.bars
        push.s "progress: runs so far"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.v self.runs
        call.i show_debug_message/1
        popz.v
        pushi.e 0
        conv.i.v
        pop.v.v self.drawn

; Generated from fx.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"shaders": [{"name": "_filter_tint_shader", "vertex_file": "filter_tint.vsh", "fragment_file": "filter_tint.fsh"}], "effects": [{"name": "_filter_tint", "description": {"name": "_filter_tint", "type": "filter", "parameters": [{"name": "g_Tint", "type": "float", "elements": 4, "defaults": [1, 1, 1, 1]}, {"name": "g_On", "type": "bool", "elements": 1, "defaults": true}]}}]}, "golden_room": {"layers": [{"name": "back", "type": "background", "depth": 100, "background": {}}, {"name": "inst", "type": "instances", "depth": 0}]}}
; let fx = fx_create("_filter_tint")
        push.s "_filter_tint"
        conv.s.v
        call.i fx_create/1
        pop.v.v local.fx
; show [fx_get_name(fx), fx_get_parameter_names(fx), fx_get_parameter(fx, "g_Tint"), fx_get_parameter(fx, "g_On")]
        push.s "g_On"
        conv.s.v
        pushloc.v fx
        call.i fx_get_parameter/2
        push.s "g_Tint"
        conv.s.v
        pushloc.v fx
        call.i fx_get_parameter/2
        pushloc.v fx
        call.i fx_get_parameter_names/1
        pushloc.v fx
        call.i fx_get_name/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; five arguments store an array of three values; three arguments one value
; do fx_set_parameter(fx, "g_Tint", 0.5, 0.25, 1)
        push.d 1.0
        conv.d.v
        push.d 0.25
        conv.d.v
        push.d 0.5
        conv.d.v
        push.s "g_Tint"
        conv.s.v
        pushloc.v fx
        call.i fx_set_parameter/5
        popz.v
; show fx_get_parameter(fx, "g_Tint")
        push.s "g_Tint"
        conv.s.v
        pushloc.v fx
        call.i fx_get_parameter/2
        call.i show_debug_message/1
        popz.v
; do fx_set_parameter(fx, "g_On", False)
        push.b false
        conv.b.v
        push.s "g_On"
        conv.s.v
        pushloc.v fx
        call.i fx_set_parameter/3
        popz.v
; show fx_get_parameter(fx, "g_On")
        push.s "g_On"
        conv.s.v
        pushloc.v fx
        call.i fx_get_parameter/2
        call.i show_debug_message/1
        popz.v
; undeclared names read -1 and are not stored
; do fx_set_parameter(fx, "g_Other", 3)
        push.d 3.0
        conv.d.v
        push.s "g_Other"
        conv.s.v
        pushloc.v fx
        call.i fx_set_parameter/3
        popz.v
; show fx_get_parameter(fx, "g_Other")
        push.s "g_Other"
        conv.s.v
        pushloc.v fx
        call.i fx_get_parameter/2
        call.i show_debug_message/1
        popz.v
; do fx_set_parameters(fx, struct("g_On", True, "g_Other", 4))
        push.d 4.0
        conv.d.v
        push.s "g_Other"
        conv.s.v
        push.b true
        conv.b.v
        push.s "g_On"
        conv.s.v
        call.i @@NewObject@@/4
        pushloc.v fx
        call.i fx_set_parameters/2
        popz.v
; show [fx_get_parameter(fx, "g_On"), fx_get_parameter(fx, "g_Other")]
        push.s "g_Other"
        conv.s.v
        pushloc.v fx
        call.i fx_get_parameter/2
        push.s "g_On"
        conv.s.v
        pushloc.v fx
        call.i fx_get_parameter/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let ps = fx_get_parameters(fx)
        pushloc.v fx
        call.i fx_get_parameters/1
        pop.v.v local.ps
; show [ps.g_On, variable_struct_exists(ps, "g_Other")]
        push.s "g_Other"
        conv.s.v
        pushloc.v ps
        call.i variable_struct_exists/2
        pushloc.v ps
        pushi.e -9
        push.v stack.g_On
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; the single-layer flag: unset answers 0
; show fx_get_single_layer(fx)
        pushloc.v fx
        call.i fx_get_single_layer/1
        call.i show_debug_message/1
        popz.v
; do fx_set_single_layer(fx, True)
        push.b true
        conv.b.v
        pushloc.v fx
        call.i fx_set_single_layer/2
        popz.v
; show fx_get_single_layer(fx)
        pushloc.v fx
        call.i fx_get_single_layer/1
        call.i show_debug_message/1
        popz.v
; do fx_set_single_layer(fx, False)
        push.b false
        conv.b.v
        pushloc.v fx
        call.i fx_set_single_layer/2
        popz.v
; show fx_get_single_layer(fx)
        pushloc.v fx
        call.i fx_get_single_layer/1
        call.i show_debug_message/1
        popz.v
; try fx_get_name(5)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        call.i fx_get_name/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_0
try_catch_0:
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
try_done_0:
; try fx_set_parameter(fx, "g_On")
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "g_On"
        conv.s.v
        pushloc.v fx
        call.i fx_set_parameter/2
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
; try fx_set_parameters(fx, 3)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        pushloc.v fx
        call.i fx_set_parameters/2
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
; try fx_set_single_layer(7, True)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b true
        conv.b.v
        push.d 7.0
        conv.d.v
        call.i fx_set_single_layer/2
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
; try fx_create("_filter_tint", 2)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.s "_filter_tint"
        conv.s.v
        call.i fx_create/2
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
; layers: set twice, read back, disable, clear; a missing layer is enabled
; do layer_set_fx("back", fx)
        pushloc.v fx
        push.s "back"
        conv.s.v
        call.i layer_set_fx/2
        popz.v
; do layer_set_fx("BACK", fx)
        pushloc.v fx
        push.s "BACK"
        conv.s.v
        call.i layer_set_fx/2
        popz.v
; show [fx_get_name(layer_get_fx("back")), layer_fx_is_enabled("back"), layer_fx_is_enabled("nothing")]
        push.s "nothing"
        conv.s.v
        call.i layer_fx_is_enabled/1
        push.s "back"
        conv.s.v
        call.i layer_fx_is_enabled/1
        push.s "back"
        conv.s.v
        call.i layer_get_fx/1
        call.i fx_get_name/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do layer_enable_fx("back", False)
        push.b false
        conv.b.v
        push.s "back"
        conv.s.v
        call.i layer_enable_fx/2
        popz.v
; show layer_fx_is_enabled("back")
        push.s "back"
        conv.s.v
        call.i layer_fx_is_enabled/1
        call.i show_debug_message/1
        popz.v
; do layer_clear_fx("back")
        push.s "back"
        conv.s.v
        call.i layer_clear_fx/1
        popz.v
; show layer_get_fx("back")
        push.s "back"
        conv.s.v
        call.i layer_get_fx/1
        call.i show_debug_message/1
        popz.v
; try layer_set_fx("back", 12)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 12.0
        conv.d.v
        push.s "back"
        conv.s.v
        call.i layer_set_fx/2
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
; the effect argument is checked before the layer is looked up
; try layer_set_fx("nothing", 12)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 12.0
        conv.d.v
        push.s "nothing"
        conv.s.v
        call.i layer_set_fx/2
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
; show layer_get_fx("nothing")
        push.s "nothing"
        conv.s.v
        call.i layer_get_fx/1
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v

; Generated from math.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; round: ties to even; NaN and infinities unchanged; beyond the 64-bit range 0
; show [round(0.5), round(1.5), round(2.5), round(-0.5), round(-1.5), round(2.4999)]
        push.d 2.4999
        conv.d.v
        call.i round/1
        push.d -1.5
        conv.d.v
        call.i round/1
        push.d -0.5
        conv.d.v
        call.i round/1
        push.d 2.5
        conv.d.v
        call.i round/1
        push.d 1.5
        conv.d.v
        call.i round/1
        push.d 0.5
        conv.d.v
        call.i round/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [round(nan), round(inf), round(-inf), round(1e20)]
        push.d 1e+20
        conv.d.v
        call.i round/1
        push.d inf
        conv.d.v
        neg.v
        call.i round/1
        push.d inf
        conv.d.v
        call.i round/1
        push.d nan
        conv.d.v
        call.i round/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [floor(-2.5), ceil(-2.5), frac(-2.75), frac(2.75), sign(-0.0), sign(nan), sign(-3), sign(4)]
        push.d 4.0
        conv.d.v
        call.i sign/1
        push.d -3.0
        conv.d.v
        call.i sign/1
        push.d nan
        conv.d.v
        call.i sign/1
        push.d -0.0
        conv.d.v
        call.i sign/1
        push.d 2.75
        conv.d.v
        call.i frac/1
        push.d -2.75
        conv.d.v
        call.i frac/1
        push.d -2.5
        conv.d.v
        call.i ceil/1
        push.d -2.5
        conv.d.v
        call.i floor/1
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; sqrt: the epsilon domain test
; show [sqrt(16), sqrt(-0.000001), sqrt(0)]
        push.d 0.0
        conv.d.v
        call.i sqrt/1
        push.d -1e-06
        conv.d.v
        call.i sqrt/1
        push.d 16.0
        conv.d.v
        call.i sqrt/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try sqrt(-0.1)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -0.1
        conv.d.v
        call.i sqrt/1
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
; try sqrt(nan)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d nan
        conv.d.v
        call.i sqrt/1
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
; do math_set_epsilon(0.5)
        push.d 0.5
        conv.d.v
        call.i math_set_epsilon/1
        popz.v
; show sqrt(-0.1)
        push.d -0.1
        conv.d.v
        call.i sqrt/1
        call.i show_debug_message/1
        popz.v
; show math_get_epsilon()
        call.i math_get_epsilon/0
        call.i show_debug_message/1
        popz.v
; do math_set_epsilon(0)
        push.d 0.0
        conv.d.v
        call.i math_set_epsilon/1
        popz.v
; show math_get_epsilon() * 100000000000
        call.i math_get_epsilon/0
        push.d 100000000000.0
        conv.d.v
        mul.v.v
        call.i show_debug_message/1
        popz.v
; do math_set_epsilon(1)
        push.d 1.0
        conv.d.v
        call.i math_set_epsilon/1
        popz.v
; do math_set_epsilon(-1)
        push.d -1.0
        conv.d.v
        call.i math_set_epsilon/1
        popz.v
; show math_get_epsilon() * 100000000000
        call.i math_get_epsilon/0
        push.d 100000000000.0
        conv.d.v
        mul.v.v
        call.i show_debug_message/1
        popz.v
; do math_set_epsilon(0.00001)
        push.d 1e-05
        conv.d.v
        call.i math_set_epsilon/1
        popz.v
; inverse sine and cosine: the epsilon band outside [-1, 1], then clamped
; show [arccos(1.000001), arcsin(-1.000001), darccos(-1), darcsin(1)]
        push.d 1.0
        conv.d.v
        call.i darcsin/1
        push.d -1.0
        conv.d.v
        call.i darccos/1
        push.d -1.000001
        conv.d.v
        call.i arcsin/1
        push.d 1.000001
        conv.d.v
        call.i arccos/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try arccos(1.1)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.1
        conv.d.v
        call.i arccos/1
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
; try darccos(1.1)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.1
        conv.d.v
        call.i darccos/1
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
; try arcsin(-1.5)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.5
        conv.d.v
        call.i arcsin/1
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
; try darcsin(2)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        call.i darcsin/1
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
; powers and logarithms
; show [power(2, 10), sqr(-3), exp(0), ln(1), log2(8), log10(1000), logn(2, 8), log2(0)]
        push.d 0.0
        conv.d.v
        call.i log2/1
        push.d 8.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i logn/2
        push.d 1000.0
        conv.d.v
        call.i log10/1
        push.d 8.0
        conv.d.v
        call.i log2/1
        push.d 1.0
        conv.d.v
        call.i ln/1
        push.d 0.0
        conv.d.v
        call.i exp/1
        push.d -3.0
        conv.d.v
        call.i sqr/1
        push.d 10.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i power/2
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; show [degtorad(180) * 1000000, radtodeg(3.141592653589793), dsin(90), dcos(180), darctan2(1, 1), arctan2(0, -1) * 1000000]
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i arctan2/2
        push.d 1000000.0
        conv.d.v
        mul.v.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i darctan2/2
        push.d 180.0
        conv.d.v
        call.i dcos/1
        push.d 90.0
        conv.d.v
        call.i dsin/1
        push.d 3.141592653589793
        conv.d.v
        call.i radtodeg/1
        push.d 180.0
        conv.d.v
        call.i degtorad/1
        push.d 1000000.0
        conv.d.v
        mul.v.v
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; min and max keep the argument's kind; ties keep the earlier one; no argument gives 0
; show [max(1, "5", 3), min(4, "2", 3), max(), min()]
        call.i min/0
        call.i max/0
        push.d 3.0
        conv.d.v
        push.s "2"
        conv.s.v
        push.d 4.0
        conv.d.v
        call.i min/3
        push.d 3.0
        conv.d.v
        push.s "5"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i max/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show is_string(max(1, "5", 3))
        push.d 3.0
        conv.d.v
        push.s "5"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i max/3
        call.i is_string/1
        call.i show_debug_message/1
        popz.v
; show [is_int64(max(i64(2), 2)), is_real(max(2, i64(2))), is_int64(min(i64(7), 7.000001))]
        push.d 7.000001
        conv.d.v
        push.l 7
        conv.l.v
        call.i min/2
        call.i is_int64/1
        push.l 2
        conv.l.v
        push.d 2.0
        conv.d.v
        call.i max/2
        call.i is_real/1
        push.d 2.0
        conv.d.v
        push.l 2
        conv.l.v
        call.i max/2
        call.i is_int64/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [mean(), mean(1, 2, 3, 4), median(1, 3, 2, 4), median(5), median()]
        call.i median/0
        push.d 5.0
        conv.d.v
        call.i median/1
        push.d 4.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i median/4
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i mean/4
        call.i mean/0
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try max(1, [2])
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        push.d 1.0
        conv.d.v
        call.i max/2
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
; clamp takes max first and min last; lerp
; show [clamp(5, 10, 0), clamp(-1, 0, 10), clamp(11, 0, 10), clamp(nan, 0, 10), lerp(10, 20, 0.25)]
        push.d 0.25
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i lerp/3
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d nan
        conv.d.v
        call.i clamp/3
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 11.0
        conv.d.v
        call.i clamp/3
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i clamp/3
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i clamp/3
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; directions: counter-clockwise on a screen whose y axis points down
; show [point_direction(0, 0, 0, 0), point_direction(0, 0, 0, 5), point_direction(0, 0, 1, -1), point_direction(0, 0, -1, 0), point_direction(0, 0, 1, 0)]
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i point_direction/4
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i point_direction/4
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i point_direction/4
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i point_direction/4
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i point_direction/4
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [point_distance(0, 0, 3, 4), point_distance_3d(0, 0, 0, 2, 3, 6)]
        push.d 6.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i point_distance_3d/6
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i point_distance/4
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; lengthdir snaps values just beyond an integer
; show [lengthdir_x(10, 90), lengthdir_y(10, 90), lengthdir_x(10, 180), lengthdir_y(10, 270), lengthdir_x(3, 60)]
        push.d 60.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i lengthdir_x/2
        push.d 270.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i lengthdir_y/2
        push.d 180.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i lengthdir_x/2
        push.d 90.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i lengthdir_y/2
        push.d 90.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i lengthdir_x/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [angle_difference(0, 180), angle_difference(180, 0), angle_difference(10, 350), angle_difference(350, 10)]
        push.d 10.0
        conv.d.v
        push.d 350.0
        conv.d.v
        call.i angle_difference/2
        push.d 350.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i angle_difference/2
        push.d 0.0
        conv.d.v
        push.d 180.0
        conv.d.v
        call.i angle_difference/2
        push.d 180.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i angle_difference/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [dot_product(1, 2, 3, 4), dot_product_3d(1, 2, 3, 4, 5, 6), dot_product_normalised(2, 0, 0, 3), dot_product_normalized(1, 1, 1, 1), dot_product_3d_normalised(0, 0, 2, 0, 0, 5)]
        push.d 5.0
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
        call.i dot_product_3d_normalised/6
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i dot_product_normalized/4
        push.d 3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i dot_product_normalised/4
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i dot_product_3d/6
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i dot_product/4
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show dot_product_normalised(0, 0, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i dot_product_normalised/4
        call.i show_debug_message/1
        popz.v
; type tests
; show [is_real(1), is_real(i64(1)), is_string("a"), is_array([]), is_undefined(undefined), is_int32(1), is_int64(i64(1)), is_bool(True), is_bool(1)]
        push.d 1.0
        conv.d.v
        call.i is_bool/1
        push.b true
        conv.b.v
        call.i is_bool/1
        push.l 1
        conv.l.v
        call.i is_int64/1
        push.d 1.0
        conv.d.v
        call.i is_int32/1
        call.i scr_undef/0
        call.i is_undefined/1
        call.i @@NewVXLArray@@/0
        call.i is_array/1
        push.s "a"
        conv.s.v
        call.i is_string/1
        push.l 1
        conv.l.v
        call.i is_real/1
        push.d 1.0
        conv.d.v
        call.i is_real/1
        call.i @@NewVXLArray@@/9
        call.i show_debug_message/1
        popz.v
; show [is_numeric(True), is_numeric(i64(2)), is_numeric("5"), is_numeric(undefined), is_handle(asset_get_index("obj_golden")), is_numeric(asset_get_index("obj_golden"))]
        push.s "obj_golden"
        conv.s.v
        call.i asset_get_index/1
        call.i is_numeric/1
        push.s "obj_golden"
        conv.s.v
        call.i asset_get_index/1
        call.i is_handle/1
        call.i scr_undef/0
        call.i is_numeric/1
        push.s "5"
        conv.s.v
        call.i is_numeric/1
        push.l 2
        conv.l.v
        call.i is_numeric/1
        push.b true
        conv.b.v
        call.i is_numeric/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [is_nan("abc"), is_nan("12"), is_nan([]), is_nan(undefined), is_nan(5), is_nan(nan), is_nan(ptr(5))]
        push.d 5.0
        conv.d.v
        call.i ptr/1
        call.i is_nan/1
        push.d nan
        conv.d.v
        call.i is_nan/1
        push.d 5.0
        conv.d.v
        call.i is_nan/1
        call.i scr_undef/0
        call.i is_nan/1
        call.i @@NewVXLArray@@/0
        call.i is_nan/1
        push.s "12"
        conv.s.v
        call.i is_nan/1
        push.s "abc"
        conv.s.v
        call.i is_nan/1
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [is_infinity(inf), is_infinity(-inf), is_infinity(5), is_infinity("inf")]
        push.s "inf"
        conv.s.v
        call.i is_infinity/1
        push.d 5.0
        conv.d.v
        call.i is_infinity/1
        push.d inf
        conv.d.v
        neg.v
        call.i is_infinity/1
        push.d inf
        conv.d.v
        call.i is_infinity/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [is_struct([]), is_method(5), is_callable(5), is_callable(-1), is_callable(999999), is_callable(scr_pair), is_callable(asset_get_index("round"))]
        push.s "round"
        conv.s.v
        call.i asset_get_index/1
        call.i is_callable/1
        push.i @scr_pair
        conv.i.v
        call.i is_callable/1
        push.d 999999.0
        conv.d.v
        call.i is_callable/1
        push.d -1.0
        conv.d.v
        call.i is_callable/1
        push.d 5.0
        conv.d.v
        call.i is_callable/1
        push.d 5.0
        conv.d.v
        call.i is_method/1
        call.i @@NewVXLArray@@/0
        call.i is_struct/1
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; conversions
; show [real("0x10"), real("2.5"), real(True), int64(inf), bool(0.6), bool(0.4), bool("true")]
        push.s "true"
        conv.s.v
        call.i bool/1
        push.d 0.4
        conv.d.v
        call.i bool/1
        push.d 0.6
        conv.d.v
        call.i bool/1
        push.d inf
        conv.d.v
        call.i int64/1
        push.b true
        conv.b.v
        call.i real/1
        push.s "2.5"
        conv.s.v
        call.i real/1
        push.s "0x10"
        conv.s.v
        call.i real/1
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [is_int64(int64(3)), is_bool(bool(1)), ptr("ff"), is_ptr(ptr(255))]
        push.d 255.0
        conv.d.v
        call.i ptr/1
        call.i is_ptr/1
        push.s "ff"
        conv.s.v
        call.i ptr/1
        push.d 1.0
        conv.d.v
        call.i bool/1
        call.i is_bool/1
        push.d 3.0
        conv.d.v
        call.i int64/1
        call.i is_int64/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try real(undefined)
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        call.i real/1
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
; try ptr(undefined)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        call.i ptr/1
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
; show [instanceof(5), instanceof(method(undefined, scr_pair))]
        push.i @scr_pair
        conv.i.v
        call.i scr_undef/0
        call.i method/2
        call.i instanceof/1
        push.d 5.0
        conv.d.v
        call.i instanceof/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; class queries: a struct made by a constructor, a struct literal, a method
; let p = new(ctor_point, 9)
        push.d 9.0
        conv.d.v
        push.i @ctor_point
        conv.i.v
        call.i @@NewVXLObject@@/2
        pop.v.v local.p
; show [instanceof(p), is_instanceof(p, ctor_point), is_instanceof(p, scr_pair), is_instanceof(5, ctor_point), p.x]
        pushloc.v p
        pushi.e -9
        push.v stack.x
        push.i @ctor_point
        conv.i.v
        push.d 5.0
        conv.d.v
        call.i is_instanceof/2
        push.i @scr_pair
        conv.i.v
        pushloc.v p
        call.i is_instanceof/2
        push.i @ctor_point
        conv.i.v
        pushloc.v p
        call.i is_instanceof/2
        pushloc.v p
        call.i instanceof/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [instanceof(struct()), is_struct(struct()), is_struct(p), is_method(method(undefined, scr_pair))]
        push.i @scr_pair
        conv.i.v
        call.i scr_undef/0
        call.i method/2
        call.i is_method/1
        pushloc.v p
        call.i is_struct/1
        call.i @@NewObject@@/0
        call.i is_struct/1
        call.i @@NewObject@@/0
        call.i instanceof/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try instanceof(1, 2)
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
        call.i instanceof/2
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
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v

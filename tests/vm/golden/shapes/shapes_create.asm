; Generated from shapes.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; point_in_rectangle: inside, on the corner, corners not reordered (x1 > x2), outside
; show [point_in_rectangle(5, 5, 0, 0, 10, 10), point_in_rectangle(0, 0, 0, 0, 10, 10), point_in_rectangle(5, 5, 10, 0, 0, 10), point_in_rectangle(11, 5, 0, 0, 10, 10)]
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 11.0
        conv.d.v
        call.i point_in_rectangle/6
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i point_in_rectangle/6
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i point_in_rectangle/6
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i point_in_rectangle/6
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; point_in_circle: exactly at the radius is inside
; show [point_in_circle(3, 4, 0, 0, 5), point_in_circle(3, 4.01, 0, 0, 5), point_in_circle(0, 0, 0, 0, 0)]
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i point_in_circle/5
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.01
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i point_in_circle/5
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i point_in_circle/5
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; point_in_triangle (0,0) (10,0) (0,10): first corner in, second and third out, the edge between them out, the first edge in
; show [point_in_triangle(0, 0, 0, 0, 10, 0, 0, 10), point_in_triangle(10, 0, 0, 0, 10, 0, 0, 10), point_in_triangle(0, 10, 0, 0, 10, 0, 0, 10)]
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i point_in_triangle/8
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i point_in_triangle/8
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i point_in_triangle/8
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [point_in_triangle(2, 2, 0, 0, 10, 0, 0, 10), point_in_triangle(5, 5, 0, 0, 10, 0, 0, 10), point_in_triangle(5, 0, 0, 0, 10, 0, 0, 10), point_in_triangle(-1, 1, 0, 0, 10, 0, 0, 10)]
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i point_in_triangle/8
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i point_in_triangle/8
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i point_in_triangle/8
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i point_in_triangle/8
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; rectangle_in_rectangle: itself, sharing an edge, crossing bars, apart, inside, reversed corners, destination inside source
; show [rectangle_in_rectangle(0, 0, 10, 10, 0, 0, 10, 10), rectangle_in_rectangle(0, 0, 10, 10, 10, 0, 20, 10), rectangle_in_rectangle(0, 4, 10, 6, 4, 0, 6, 10)]
        push.d 10.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i rectangle_in_rectangle/8
        push.d 10.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i rectangle_in_rectangle/8
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i rectangle_in_rectangle/8
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [rectangle_in_rectangle(0, 0, 1, 1, 5, 5, 6, 6), rectangle_in_rectangle(2, 2, 3, 3, 0, 0, 10, 10), rectangle_in_rectangle(10, 10, 0, 0, 0, 0, 10, 10), rectangle_in_rectangle(0, 0, 10, 10, 2, 2, 3, 3)]
        push.d 3.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i rectangle_in_rectangle/8
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i rectangle_in_rectangle/8
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i rectangle_in_rectangle/8
        push.d 6.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i rectangle_in_rectangle/8
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; rectangle_in_circle: a rectangle holding the circle overlaps, a small one lies inside, a far one is apart
; show [rectangle_in_circle(-10, -10, 10, 10, 0, 0, 5), rectangle_in_circle(-1, -1, 1, 1, 0, 0, 5), rectangle_in_circle(10, 10, 11, 11, 0, 0, 5)]
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 11.0
        conv.d.v
        push.d 11.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i rectangle_in_circle/7
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i rectangle_in_circle/7
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d -10.0
        conv.d.v
        push.d -10.0
        conv.d.v
        call.i rectangle_in_circle/7
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; rectangle_in_triangle: inside, holding the triangle, touching the edge from the second to the third corner (apart), overlapping one corner
; show [rectangle_in_triangle(1, 1, 2, 2, 0, 0, 10, 0, 0, 10), rectangle_in_triangle(-1, -1, 20, 20, 0, 0, 10, 0, 0, 10), rectangle_in_triangle(10, 2, 15, 5, 0, 0, 10, 0, 10, 10), rectangle_in_triangle(-1, -1, 1, 1, 0, 0, 10, 0, 0, 10)]
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i rectangle_in_triangle/10
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 15.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i rectangle_in_triangle/10
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i rectangle_in_triangle/10
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i rectangle_in_triangle/10
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v

; Generated from physics.gold: each statement is the comment above its code.
; let self.t = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.t
; do physics_particle_set_radius(2.5)
        push.d 2.5
        conv.d.v
        call.i physics_particle_set_radius/1
        popz.v
; let self.ground = instance_create_depth(0, 0, 0, asset_get_index("obj_ground"))
        push.s "obj_ground"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v self.ground
; the ramp: three points clockwise on the screen
; let ramp = physics_fixture_create()
        call.i physics_fixture_create/0
        pop.v.v local.ramp
; do physics_fixture_set_polygon_shape(ramp)
        pushloc.v ramp
        call.i physics_fixture_set_polygon_shape/1
        popz.v
; do physics_fixture_add_point(ramp, 20, 150)
        push.d 150.0
        conv.d.v
        push.d 20.0
        conv.d.v
        pushloc.v ramp
        call.i physics_fixture_add_point/3
        popz.v
; do physics_fixture_add_point(ramp, 150, 210)
        push.d 210.0
        conv.d.v
        push.d 150.0
        conv.d.v
        pushloc.v ramp
        call.i physics_fixture_add_point/3
        popz.v
; do physics_fixture_add_point(ramp, 20, 210)
        push.d 210.0
        conv.d.v
        push.d 20.0
        conv.d.v
        pushloc.v ramp
        call.i physics_fixture_add_point/3
        popz.v
; do physics_fixture_set_friction(ramp, 0.3)
        push.d 0.3
        conv.d.v
        pushloc.v ramp
        call.i physics_fixture_set_friction/2
        popz.v
; do physics_fixture_bind(ramp, self.ground)
        push.v self.ground
        pushloc.v ramp
        call.i physics_fixture_bind/2
        popz.v
; the floor: an open chain
; let floor = physics_fixture_create()
        call.i physics_fixture_create/0
        pop.v.v local.floor
; do physics_fixture_set_chain_shape(floor, False)
        push.b false
        conv.b.v
        pushloc.v floor
        call.i physics_fixture_set_chain_shape/2
        popz.v
; do physics_fixture_add_point(floor, 0, 282)
        push.d 282.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v floor
        call.i physics_fixture_add_point/3
        popz.v
; do physics_fixture_add_point(floor, 60, 300)
        push.d 300.0
        conv.d.v
        push.d 60.0
        conv.d.v
        pushloc.v floor
        call.i physics_fixture_add_point/3
        popz.v
; do physics_fixture_add_point(floor, 130, 292)
        push.d 292.0
        conv.d.v
        push.d 130.0
        conv.d.v
        pushloc.v floor
        call.i physics_fixture_add_point/3
        popz.v
; do physics_fixture_add_point(floor, 200, 300)
        push.d 300.0
        conv.d.v
        push.d 200.0
        conv.d.v
        pushloc.v floor
        call.i physics_fixture_add_point/3
        popz.v
; do physics_fixture_add_point(floor, 320, 300)
        push.d 300.0
        conv.d.v
        push.d 320.0
        conv.d.v
        pushloc.v floor
        call.i physics_fixture_add_point/3
        popz.v
; do physics_fixture_bind(floor, self.ground)
        push.v self.ground
        pushloc.v floor
        call.i physics_fixture_bind/2
        popz.v
; the cup: two walls and a base bound with offsets from the ground's origin
; let wall = physics_fixture_create()
        call.i physics_fixture_create/0
        pop.v.v local.wall
; do physics_fixture_set_box_shape(wall, 3, 30)
        push.d 30.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v wall
        call.i physics_fixture_set_box_shape/3
        popz.v
; do physics_fixture_bind_ext(wall, self.ground, 212, 242)
        push.d 242.0
        conv.d.v
        push.d 212.0
        conv.d.v
        push.v self.ground
        pushloc.v wall
        call.i physics_fixture_bind_ext/4
        popz.v
; do physics_fixture_bind_ext(wall, self.ground, 308, 242)
        push.d 242.0
        conv.d.v
        push.d 308.0
        conv.d.v
        push.v self.ground
        pushloc.v wall
        call.i physics_fixture_bind_ext/4
        popz.v
; let base = physics_fixture_create()
        call.i physics_fixture_create/0
        pop.v.v local.base
; do physics_fixture_set_box_shape(base, 51, 3)
        push.d 3.0
        conv.d.v
        push.d 51.0
        conv.d.v
        pushloc.v base
        call.i physics_fixture_set_box_shape/3
        popz.v
; do physics_fixture_bind_ext(base, self.ground, 260, 269)
        push.d 269.0
        conv.d.v
        push.d 260.0
        conv.d.v
        push.v self.ground
        pushloc.v base
        call.i physics_fixture_bind_ext/4
        popz.v
; the pendulum: a pin and a weight joined at the pin
; let self.pin = instance_create_depth(250, 30, 0, asset_get_index("obj_pin"))
        push.s "obj_pin"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 250.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v self.pin
; let self.bob = instance_create_depth(305, 30, 0, asset_get_index("obj_bob"))
        push.s "obj_bob"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 305.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v self.bob
; let pin = physics_fixture_create()
        call.i physics_fixture_create/0
        pop.v.v local.pin
; do physics_fixture_set_box_shape(pin, 3, 3)
        push.d 3.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v pin
        call.i physics_fixture_set_box_shape/3
        popz.v
; do physics_fixture_bind(pin, self.pin)
        push.v self.pin
        pushloc.v pin
        call.i physics_fixture_bind/2
        popz.v
; let weight = physics_fixture_create()
        call.i physics_fixture_create/0
        pop.v.v local.weight
; do physics_fixture_set_circle_shape(weight, 8)
        push.d 8.0
        conv.d.v
        pushloc.v weight
        call.i physics_fixture_set_circle_shape/2
        popz.v
; do physics_fixture_set_density(weight, 1)
        push.d 1.0
        conv.d.v
        pushloc.v weight
        call.i physics_fixture_set_density/2
        popz.v
; do physics_fixture_bind(weight, self.bob)
        push.v self.bob
        pushloc.v weight
        call.i physics_fixture_bind/2
        popz.v
; do physics_joint_revolute_create(self.pin, self.bob, 250, 30, 0, 0, False, 0, 0, False, False)
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 250.0
        conv.d.v
        push.v self.bob
        push.v self.pin
        call.i physics_joint_revolute_create/11
        popz.v

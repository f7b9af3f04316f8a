# The peer of BM_WeaponsStep: 300 kinematic bodies chasing the nearer of four players at 300 pixels a
# second (move_and_slide), and 150 areas among them, 40 of which follow the bodies that overlap them
# and forget those they have left each frame (the hit-list release). Prints the mean frame time and
# the mean time of the script's own loops over 300 frames after 100 to settle.
extends SceneTree

const CHASERS = 300
const AREAS = 150
const RELEASING = 40
const WARM = 100
const FRAMES = 300

var players = []
var chasers = []
var areas = []
var hits = []
var frame = 0
var last = 0
var sum_frame = 0
var sum_script = 0

func _shape(radius):
	var c = CircleShape2D.new()
	c.radius = radius
	var s = CollisionShape2D.new()
	s.shape = c
	return s

func _initialize():
	var root = Node2D.new()
	get_root().add_child(root)
	seed(7)
	for p in range(4):
		players.append(Vector2(15000 + 300 * p, 15000))
	for k in range(CHASERS):
		var b = KinematicBody2D.new()
		b.add_child(_shape(20))
		var angle = k * 2.39996
		var r = 150 + 1200.0 * k / CHASERS
		b.position = Vector2(15000 + r * cos(angle), 15000 + r * sin(angle))
		root.add_child(b)
		chasers.append(b)
	for k in range(AREAS):
		var a = Area2D.new()
		a.add_child(_shape(15))
		var angle = k * 2.39996
		var r = 100 + 1000.0 * k / AREAS
		a.position = Vector2(15000 + r * cos(angle), 15000 + r * sin(angle))
		root.add_child(a)
		areas.append(a)
		hits.append([])
	last = OS.get_ticks_usec()

func _physics_process_chasers(delta):
	for b in chasers:
		var best = players[0]
		var bd = b.position.distance_squared_to(best)
		for p in players:
			var d = b.position.distance_squared_to(p)
			if d < bd:
				best = p
				bd = d
		if sqrt(bd) > 175:
			b.move_and_slide((best - b.position).normalized() * 300)

func _release():
	for k in range(RELEASING):
		var now = areas[k].get_overlapping_bodies()
		var kept = []
		for body in hits[k]:
			if now.has(body):
				kept.append(body)
		for body in now:
			if not kept.has(body):
				kept.append(body)
		hits[k] = kept

func _idle(delta):
	var t0 = OS.get_ticks_usec()
	_physics_process_chasers(1.0 / 60.0)
	_release()
	var t1 = OS.get_ticks_usec()
	frame += 1
	if frame > WARM:
		sum_frame += t0 - last
		sum_script += t1 - t0
	last = t0
	if frame == WARM + FRAMES:
		print("weapons frame_ms %.3f script_ms %.3f" % [sum_frame / 1000.0 / FRAMES, sum_script / 1000.0 / FRAMES])
		quit()
	return false

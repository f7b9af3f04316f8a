# The peer of BM_DepthChanges: 10,000 sprites bouncing between y 0 and 720 at 1 to 3 pixels a frame
# under a YSort (or, with --plain, under a plain Node2D, to subtract the frame's other costs).
# Prints the mean frame time and the mean time of the script's own moving loop over 300 frames
# after 100 to settle.
extends SceneTree

const N = 10000
const WARM = 100
const FRAMES = 300

var nodes = []
var vys = []
var frame = 0
var last = 0
var sum_frame = 0
var sum_script = 0
var ysort = true

func _initialize():
	for a in OS.get_cmdline_args():
		if a == "--plain":
			ysort = false
	var parent = YSort.new() if ysort else Node2D.new()
	get_root().add_child(parent)
	var img = Image.new()
	img.create(4, 4, false, Image.FORMAT_RGBA8)
	img.fill(Color(1, 1, 1))
	var tex = ImageTexture.new()
	tex.create_from_image(img)
	seed(7)
	for k in range(N):
		var s = Sprite.new()
		s.texture = tex
		s.position = Vector2(k % 1280, randi() % 720)
		parent.add_child(s)
		nodes.append(s)
		vys.append(float(1 + randi() % 3) * (1 if randi() % 2 == 1 else -1))
	last = OS.get_ticks_usec()

func _idle(_delta):
	var t0 = OS.get_ticks_usec()
	for k in range(N):
		var s = nodes[k]
		var y = s.position.y + vys[k]
		if y < 0 or y >= 720:
			vys[k] = -vys[k]
			y += 2 * vys[k]
		s.position.y = y
	var t1 = OS.get_ticks_usec()
	frame += 1
	if frame > WARM:
		sum_frame += t0 - last
		sum_script += t1 - t0
	last = t0
	if frame == WARM + FRAMES:
		print("%s frame_ms %.3f script_ms %.3f" % ["ysort" if ysort else "plain", sum_frame / 1000.0 / FRAMES, sum_script / 1000.0 / FRAMES])
		quit()
	return false

-- The particle scene of bench_particles in LOVE 11.4: a 1280 x 720 window without vsync, nothing
-- but graphics.
function love.conf(t)
  t.window.width = 1280
  t.window.height = 720
  t.window.vsync = 0
  t.window.title = "particles"
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
end

-- LOVE 11.4 side of bench_buffers: only the data and timer modules are needed (no window, no
-- display).
function love.conf(t)
  t.window = false
  t.modules.window = false
  t.modules.graphics = false
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
end

-- The bunnymark of bench_sprites' BM_BunnymarkWindow in LOVE 11.4: a 1280 x 720 window without
-- vsync, nothing but graphics.
function love.conf(t)
  t.window.width = 1280
  t.window.height = 720
  t.window.vsync = 0
  t.window.title = "bunnies"
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
end

-- The text scene of bench_text's BM_DrawCachedGlyphs in LOVE 11.4: a window without vsync, nothing
-- but graphics.
function love.conf(t)
  t.window.width = 1280
  t.window.height = 720
  t.window.vsync = 0
  t.window.title = "text"
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
end

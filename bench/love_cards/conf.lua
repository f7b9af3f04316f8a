-- BM_CardsDraw's work on the GL device in LOVE 11.4: a 1920 x 1080 window without vsync, nothing
-- but graphics.
function love.conf(t)
  t.window.width = 1920
  t.window.height = 1080
  t.window.vsync = 0
  t.window.title = "cards"
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
end

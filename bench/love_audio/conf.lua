-- LOVE 11.4 side of bench_sound: only the audio, sound and timer modules (no window, no display).
-- Run with ALSOFT_DRIVERS=null so OpenAL Soft mixes into its null backend.
function love.conf(t)
  t.window = false
  t.modules.window = false
  t.modules.graphics = false
  t.modules.joystick = false
  t.modules.physics = false
end

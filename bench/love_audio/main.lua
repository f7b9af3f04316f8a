-- Starting and stopping sources the way bench_sound starts and fade-stops voices: 128 static
-- sources of one second of a 440 Hz tone (48000 Hz, mono, 16-bit), each started and stopped in
-- turn, 128 per "frame". Prints microseconds per start + stop pair and per frame of 128 pairs, best
-- of several rounds; then the same with all sources started first and stopped after (as many as
-- the backend lets play at once).
local rate, frames = 48000, 48000
local data = love.sound.newSoundData(frames, rate, 16, 1)
for i = 0, frames - 1 do data:setSample(i, 0.5 * math.sin(2 * math.pi * 440 * i / rate)) end
local base = love.audio.newSource(data, "static")
local sources = {}
for i = 1, 128 do sources[i] = base:clone() end

local function best(f)
  local fastest = math.huge
  for round = 1, 7 do
    local reps, t0 = 0, love.timer.getTime()
    repeat
      f()
      reps = reps + 1
    until love.timer.getTime() - t0 > 0.2
    fastest = math.min(fastest, (love.timer.getTime() - t0) / reps)
  end
  return fastest * 1e6
end

local frame = best(function()
  for i = 1, 128 do
    sources[i]:play()
    sources[i]:stop()
  end
end)
print(string.format("LOVE start+stop, one at a time   %8.3f us/pair  %9.1f us/frame of 128", frame / 128, frame))

local playing = 0
local batch = best(function()
  playing = 0
  for i = 1, 128 do
    if sources[i]:play() then playing = playing + 1 end
  end
  for i = 1, 128 do sources[i]:stop() end
end)
print(string.format("LOVE start all, then stop all     %8.3f us/pair  (%d of 128 could play at once)", batch / 128, playing))
love.event.quit()

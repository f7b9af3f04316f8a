-- bench_sprites' BM_BunnymarkWindow as a LOVE game: N bunnies (the first argument; default 10,000)
-- start where the runner's placed instances start, move under gravity and bounce at the window's
-- edges as the runner's step event does, and are drawn one love.graphics.draw each from the same
-- 26 x 37 picture with a soft alpha edge. Under Xvfb the software renderer finishes each frame
-- when it is presented, so the time from frame to frame is the whole frame. After 30 warm-up
-- frames prints the best mean of 6 runs of 100 frames, and the CPU time of all the process's threads
-- per frame over them (os.clock), and quits.
local W, H = 1280, 720
local n, image = 10000, nil
local xs, ys, vxs, vys = {}, {}, {}, {}
local frames, run, best, started, cpu0 = 0, 0, math.huge, 0, 0

function love.load(args)
  n = tonumber(args[1]) or n
  local data = love.image.newImageData(26, 37)
  data:mapPixel(function(x, y)
    local edge = math.min(x, y, 25 - x, 36 - y)
    return (255 - x * 4) / 255, (128 + y * 3) / 255, 200 / 255, math.min(255, 40 + edge * 72) / 255
  end)
  image = love.graphics.newImage(data)
  for k = 1, n do
    local x, y = ((k - 1) * 37) % W, ((k - 1) * 53) % H
    xs[k], ys[k], vxs[k], vys[k] = x, y, x % 7 - 3 + 0.5, y % 5 - 2 + 0.25
  end
end

function love.update()
  for k = 1, n do
    local x, y, vy = xs[k] + vxs[k], ys[k] + vys[k], vys[k] + 0.5
    if x > W then vxs[k] = -vxs[k]; x = W elseif x < 0 then vxs[k] = -vxs[k]; x = 0 end
    if y > H then vy = -vy; y = H elseif y < 0 then vy = 0; y = 0 end
    xs[k], ys[k], vys[k] = x, y, vy
  end
  frames = frames + 1
  if frames == 30 then started, cpu0 = love.timer.getTime(), os.clock() end
  if frames > 30 and (frames - 30) % 100 == 0 then
    local now = love.timer.getTime()
    best = math.min(best, (now - started) * 1000 / 100)
    started, run = now, run + 1
    if run == 6 then
      local major, minor = love.getVersion()
      local cpu = (os.clock() - cpu0) * 1000 / 600
      print(string.format("LOVE %d.%d: %d bunnies, %.2f ms per frame (best of 6), %.2f ms of CPU per frame", major, minor, n,
                          best, cpu))
      love.event.quit()
    end
  end
end

function love.draw()
  love.graphics.clear(0, 0, 0, 1)
  for k = 1, n do love.graphics.draw(image, xs[k], ys[k]) end
end

-- A 1000 x 1000 map of 16 x 16 tiles (cell i shows tile i mod 15 + 1 of a 256 x 16 sheet) seen
-- through a 1920 x 1080 view at the offset BM_TilemapFrameGL uses: each frame finds the visible
-- cells and draws each one (LOVE batches consecutive draws of one image). Prints the mean time per
-- frame over 200 frames after 20 warm-up frames and quits.
local side, tw, th = 1000, 16, 16
local ox, oy = -3000.5, -2000.25
local image, quads, cells = nil, {}, {}
local frames, warm, measured, started = 0, 20, 200, 0

function love.load()
  local data = love.image.newImageData(256, 16)
  data:mapPixel(function(x, y) return (x % 7) / 7, (y % 5) / 5, 0.5, 1 end)
  image = love.graphics.newImage(data)
  image:setFilter("nearest", "nearest")
  for t = 0, 15 do quads[t] = love.graphics.newQuad(t * tw, 0, tw, th, 256, 16) end
  for i = 0, side * side - 1 do cells[i] = i % 15 + 1 end
end

function love.draw()
  love.graphics.clear(0, 0, 0, 1)
  local c0 = math.max(0, math.floor(-ox / tw))
  local r0 = math.max(0, math.floor(-oy / th))
  local c1 = math.min(side, math.floor((1920 - ox) / tw) + 1)
  local r1 = math.min(side, math.floor((1080 - oy) / th) + 1)
  for row = r0, r1 - 1 do
    local base = row * side
    local y = oy + row * th
    for col = c0, c1 - 1 do
      local t = cells[base + col]
      if t ~= 0 then love.graphics.draw(image, quads[t], ox + col * tw, y) end
    end
  end
end

function love.update()
  frames = frames + 1
  if frames == warm then started = love.timer.getTime() end
  if frames == warm + measured then
    local ms = (love.timer.getTime() - started) * 1000 / measured
    local major, minor = love.getVersion()
    print(string.format("LOVE %d.%d: 1000 x 1000 tilemap, 1920 x 1080 view, %.1f ms per frame", major, minor, ms))
    love.event.quit()
  end
end

-- 15 cards a frame, each rendered again into its own 605 x 858 canvas as bench_cards'
-- BM_CardsDraw renders a card: five full-size layers (background, illustration, the upper jaw,
-- the lower jaw, the upper jaw again), the title, a class badge, the rule text wrapped to 450
-- pixels at scale 0.35, then the card's mask multiplied over it; then the price badge twice (its
-- outline and itself) with its number, the canvas at scale 0.3 and the frame, flag and icon over
-- it. Under Xvfb the software renderer finishes each frame when it is presented, so the time from
-- frame to frame is the whole frame. Prints the mean time per frame over 200 frames after 20
-- warm-up frames and quits.
local cards, w, h = 15, 605, 858
local frames, warm, measured, started = 0, 20, 200, 0
local canvases, layer, badge, price, small, font = {}, nil, nil, nil, nil, nil
local rule = "Deals {#A} damage to every enemy in reach and slows them for {#T} seconds; "
  .. "a second hit on the same enemy within the time doubles the effect."

local function image(iw, ih, a)
  local data = love.image.newImageData(iw, ih)
  data:mapPixel(function(x, y) return (x % 7) / 7, (y % 5) / 5, 0.5, a end)
  return love.graphics.newImage(data)
end

function love.load()
  for i = 1, cards do canvases[i] = love.graphics.newCanvas(w, h) end
  layer = image(w, h, 0.9)
  badge = image(64, 80, 1)
  price = image(150, 100, 1)
  small = image(128, 128, 1)
  local f = assert(io.open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb"))
  local data = love.filesystem.newFileData(f:read("*a"), "DejaVuSans.ttf")
  f:close()
  font = love.graphics.newFont(data, 48)
  love.graphics.setFont(font)
end

function love.draw()
  love.graphics.clear(0, 0, 0, 1)
  for i = 1, cards do
    local x, y = 200 + 360 * ((i - 1) % 5), 200 + 330 * math.floor((i - 1) / 5)
    love.graphics.setCanvas(canvases[i])
    love.graphics.clear(1, 1, 1, 0)
    love.graphics.setColor(1, 1, 1, 1)
    for _ = 1, 5 do love.graphics.draw(layer, 0, 0) end
    love.graphics.printf("Card " .. i, 350 - 217, 57, 435, "center")
    love.graphics.draw(badge, 50, 735, 0, 200 / 64, 1)
    love.graphics.printf(rule, 302 - 225, 500, 450 / 0.35, "center", 0, 0.35, 0.35)
    love.graphics.setBlendMode("multiply", "premultiplied")
    love.graphics.draw(layer, 0, 0)
    love.graphics.setBlendMode("alpha")
    love.graphics.setCanvas()
    love.graphics.draw(price, x + 40, y, 0, 0.33, 0.33)
    love.graphics.draw(price, x + 40, y, 0, 0.3, 0.3)
    love.graphics.print(tostring(10 * i), x + 10, y + 15, 0, 0.18, 0.18)
    love.graphics.draw(canvases[i], x, y, 0, 0.3, 0.3)
    for _ = 1, 3 do love.graphics.draw(small, x, y, 0, 0.3, 0.3) end
  end
end

function love.update()
  frames = frames + 1
  if frames == warm then started = love.timer.getTime() end
  if frames == warm + measured then
    local ms = (love.timer.getTime() - started) * 1000 / measured
    local major, minor = love.getVersion()
    print(string.format("LOVE %d.%d: %d cards, %.1f ms per frame", major, minor, cards, ms))
    love.event.quit()
  end
end

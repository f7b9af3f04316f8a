-- 10,000 alpha-blended 32 x 32 sprites a frame at the places BM_SpriteFrameGL uses (origin at the
-- centre, drawn at alpha 0.75 from a texture of alpha 0xC0). Under Xvfb the software renderer
-- finishes each frame when it is presented, so the time from frame to frame is the whole frame.
-- Prints the mean time per frame over 200 frames after 20 warm-up frames and quits.
local sprites, image = 10000, nil
local frames, warm, measured, started = 0, 20, 200, 0

function love.load()
  local data = love.image.newImageData(32, 32)
  data:mapPixel(function() return 1, 1, 1, 0xC0 / 255 end)
  image = love.graphics.newImage(data)
end

function love.draw()
  love.graphics.clear(0, 0, 0, 1)
  love.graphics.setColor(1, 1, 1, 0.75)
  for q = 0, sprites - 1 do
    love.graphics.draw(image, (q * 37) % 1248 + 16, (q * 53) % 688 + 16, 0, 1, 1, 16, 16)
  end
end

function love.update()
  frames = frames + 1
  if frames == warm then started = love.timer.getTime() end
  if frames == warm + measured then
    local ms = (love.timer.getTime() - started) * 1000 / measured
    local major, minor = love.getVersion()
    print(string.format("LOVE %d.%d: %d sprites, %.1f ms per frame", major, minor, sprites, ms))
    love.event.quit()
  end
end

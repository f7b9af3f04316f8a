-- bench_particles' scene in a LOVE ParticleSystem: 50,000 particles in the steady state, 500 born a
-- step (emission rate 30,000 per second at a fixed step of 1/60 s) living 100 steps, a 64 x 64 disk
-- at 0.2 to 0.4 of its size growing 0.2 over its life, 60 to 180 pixels per second in any direction,
-- 180 pixels per second per second downwards, spinning 120 degrees per second, white to orange and
-- alpha 1 to 0, born in a 400 x 200 box.
-- LOVE 11.4 stops drawing one ParticleSystem long before 50,000 (its quads share 16-bit indices), so
-- the scene is four systems of 12,500 side by side: 125 born each a step in a quarter of the box.
-- After 150 warm-up steps, prints the mean time of ParticleSystem:update and of drawing the system
-- (love.graphics.draw, which fills its vertices and hands them to GL) over 200 frames, and quits.
local systems = {}
local frames, warm, measured = 0, 150, 200
local updateTime, drawTime = 0, 0
local step = 1 / 60

function love.load()
  local data = love.image.newImageData(64, 64)
  data:mapPixel(function(x, y)
    local dx, dy = x - 31.5, y - 31.5
    return 1, 1, 1, (dx * dx + dy * dy <= 31 * 31) and 1 or 0
  end)
  local image = love.graphics.newImage(data)
  for k = 0, 3 do
    local ps = love.graphics.newParticleSystem(image, 13000)
    ps:setPosition(540 + 200 * (k % 2), 310 + 100 * math.floor(k / 2))
    ps:setEmissionArea("uniform", 100, 50)
    ps:setEmissionRate(125 / step)
    ps:setParticleLifetime(100 * step)
    ps:setSpeed(60, 180)
    ps:setSpread(2 * math.pi)
    ps:setLinearAcceleration(0, 180, 0, 180)
    ps:setSizes(0.3, 0.5)
    ps:setSizeVariation(0.5)
    ps:setSpin(math.rad(120))
    ps:setRotation(0, 2 * math.pi)
    ps:setColors(1, 1, 1, 1, 1, 0.5, 0, 0)
    ps:start()
    systems[#systems + 1] = ps
  end
end

function love.update()
  frames = frames + 1
  local t0 = love.timer.getTime()
  for _, ps in ipairs(systems) do ps:update(step) end
  if frames > warm then updateTime = updateTime + love.timer.getTime() - t0 end
  if frames == warm + measured then
    local major, minor = love.getVersion()
    local count = 0
    for _, ps in ipairs(systems) do count = count + ps:getCount() end
    print(string.format("LOVE %d.%d: %d particles, update %.2f ms, draw %.2f ms per frame", major, minor,
                        count, updateTime * 1000 / measured, drawTime * 1000 / measured))
    love.event.quit()
  end
end

function love.draw()
  love.graphics.clear(0, 0, 0, 1)
  local t0 = love.timer.getTime()
  for _, ps in ipairs(systems) do love.graphics.draw(ps) end
  if frames > warm then drawTime = drawTime + love.timer.getTime() - t0 end
end

-- 1,000 characters (20 lines of 50, the text of BM_DrawCachedGlyphs) printed each frame in DejaVu
-- Sans at 16 pixels (12 points at 96 dpi). Only the CPU time of love.graphics.print is measured
-- (the glyphs are cached after the first frame). Prints the mean over 500 frames after 20 warm-up
-- frames and quits.
local text, font
local frames, warm, measured, spent = 0, 20, 500, 0

function love.load()
  local lines = {}
  for line = 0, 19 do
    local chars = {}
    for i = 0, 49 do chars[#chars + 1] = string.char(33 + (line * 7 + i * 13) % 94) end
    lines[#lines + 1] = table.concat(chars)
  end
  text = table.concat(lines, "\n")
  -- LOVE's file system sees only the game's folder: the font file is read with Lua's own io.
  local f = assert(io.open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb"))
  local data = love.filesystem.newFileData(f:read("*a"), "DejaVuSans.ttf")
  f:close()
  font = love.graphics.newFont(data, 16)
  love.graphics.setFont(font)
end

function love.draw()
  love.graphics.clear(0, 0, 0, 1)
  local t0 = love.timer.getTime()
  love.graphics.print(text, 8, 8)
  local t1 = love.timer.getTime()
  frames = frames + 1
  if frames > warm then spent = spent + (t1 - t0) end
  if frames == warm + measured then
    local major, minor = love.getVersion()
    print(string.format("LOVE %d.%d: love.graphics.print of 1000 cached glyphs: %.1f us", major, minor,
                        spent * 1e6 / measured))
    love.event.quit()
  end
end

-- love.data over the same megabyte as bench/bench_buffers.cpp (byte i, counting from 1, is
-- (i * 7 + i / 13) mod 256): MD5, SHA-1, base64 both ways, zlib both ways. Prints milliseconds per
-- megabyte, best of several rounds, one line per operation.
local n = 1024 * 1024
local parts = {}
for i = 1, n do parts[i] = string.char((i * 7 + math.floor(i / 13)) % 256) end
local bytes = table.concat(parts)
local encoded = love.data.encode("string", "base64", bytes)
local packed = love.data.compress("string", "zlib", bytes)

local function best(f)
  local fastest = math.huge
  for round = 1, 5 do
    local reps, t0 = 0, love.timer.getTime()
    repeat
      f()
      reps = reps + 1
    until love.timer.getTime() - t0 > 0.2
    fastest = math.min(fastest, (love.timer.getTime() - t0) / reps)
  end
  return fastest * 1000
end

print(string.format("love.data md5             %8.3f ms/MB", best(function() love.data.hash("md5", bytes) end)))
print(string.format("love.data sha1            %8.3f ms/MB", best(function() love.data.hash("sha1", bytes) end)))
print(string.format("love.data base64 encode   %8.3f ms/MB", best(function() love.data.encode("string", "base64", bytes) end)))
print(string.format("love.data base64 decode   %8.3f ms/MB", best(function() love.data.decode("string", "base64", encoded) end)))
print(string.format("love.data zlib compress   %8.3f ms/MB", best(function() love.data.compress("string", "zlib", bytes) end)))
print(string.format("love.data zlib decompress %8.3f ms/MB", best(function() love.data.decompress("string", "zlib", packed) end)))
love.event.quit()

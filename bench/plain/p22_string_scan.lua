local s = ""
local i = 0
while i < 2000 do s = s .. string.char(97 + (i * 7) % 26); i = i + 1 end
local v = 0
local c = 0
local r = 0
while r < 100 do
  local n = string.len(s)
  local k = 1
  while k <= n do
    v = (v * 31 + string.byte(string.sub(s, k, k))) % 1000003
    k = k + 1
  end
  if string.sub(s, r + 1, r + 3) == "hov" then c = c + 1 end
  r = r + 1
end
return v + c

local function may_fail(k)
  if k % 50 == 0 then error("fail") end
  return k % 7
end
local s = 0
local i = 0
while i < 500000 do
  local ok, r = pcall(may_fail, i)
  if ok then s = s + r else s = s + 1 end
  i = i + 1
end
return s

-- Binary-trees workload, the same algorithm as BM_BinaryTrees in bench_gc.cpp.
-- Usage: lua5.4 binary_trees.lua <maxDepth>; prints the checks and the CPU seconds (os.clock).
local function bottomUp(depth)
  if depth == 0 then return {} end
  depth = depth - 1
  return { bottomUp(depth), bottomUp(depth) }
end

local function check(tree)
  if tree[1] then return 1 + check(tree[1]) + check(tree[2]) end
  return 1
end

local N = tonumber(arg and arg[1]) or 14
local t0 = os.clock()
local total = 0
local maxDepth = math.max(6, N)
total = total + check(bottomUp(maxDepth + 1))
local longLived = bottomUp(maxDepth)
for depth = 4, maxDepth, 2 do
  local iters = 1 << (maxDepth - depth + 4)
  local sum = 0
  for _ = 1, iters do sum = sum + check(bottomUp(depth)) end
  total = total + sum
end
total = total + check(longLived)
local elapsed = os.clock() - t0
io.write(string.format("checks %d seconds %.6f\n", total, elapsed))

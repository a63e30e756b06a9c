-- Closure creation: functions made in loops that capture a loop variable,
-- a local of the maker and an upvalue of the maker, most called once.
local base = 3
local function counter(start)
  local n = start
  return function() n = (n + base) % 1000 return n end
end
local function pair(a, b)
  return function() return a + b end, function(v) a = v end
end
local total = 0
for rep = 1, 1200 do
  for i = 1, 100 do
    local c = counter(i)
    c()
    total = (total + c()) % 30011
    local get, set = pair(i, rep % 100)
    set(i % 50)
    total = (total + get()) % 30011
    local f = function(x) return x * 2 + i end
    total = (total + f(rep % 100)) % 30011
  end
end
print(total)

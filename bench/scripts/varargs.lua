-- Variable arguments: functions taking ..., counting them with select('#'),
-- picking one with select(n, ...), passing them on and packing them.
local function sum(...)
  local s = 0
  for i = 1, select("#", ...) do s = s + select(i, ...) end
  return s
end
local function first(...) local a = ... return a end
local function pass(...) return sum(...) end
local function packed(...)
  local t = {...}
  return #t + (t[1] or 0)
end
local function last(...) return (select(select("#", ...), ...)) end
local total = 0
for rep = 1, 8000 do
  for i = 1, 10 do
    total = (total + sum(i, 2, 3) + first(i, rep) + pass(1, i, 3, 4)) % 30011
    total = (total + packed(i, 5, 6, 7) + last(1, 2, i)) % 30011
  end
end
print(total)

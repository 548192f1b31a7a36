-- ardour7-lua ardour-preset-turns.lua  (env: SESSION_DIR, SESSION_NAME, optional TRACKS, LOADS, WAIT)
-- TRACKS (80) stereo tracks with a Vemlor each, on the dummy backend; two Ardour presets saved from the
-- first instance, MORPH off at 8x and at 1x; then LOADS (30) times, alternately, the 8x and the 1x
-- preset loaded into every instance through Ardour's own preset loading (VST3Plugin::load_preset, on
-- this thread, which made the plug-ins), while Ardour's engine threads run the instances in turns.
-- After a load, Ardour's latency for each instance (PluginInsert:signal_latency(), which calls into
-- the plug-in only once a restart told Ardour the latency changed) is read every 50 ms until each has
-- the preset's or WAIT (3) s have passed since that instance's load; nothing else calls into the
-- plug-ins meanwhile, as after a load from Ardour's menus. Prints a line a load:
--   "load K 8x: heard 80 of 80 within 3 s, the last after 0.41 s"
-- or with the instances not heard and the latency Ardour kept for them; then the run's end state.
local lib = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "ardour-lib.lua")
local dir, name = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME")
local count = tonumber(os.getenv("TRACKS") or "") or 80
local loads = tonumber(os.getenv("LOADS") or "") or 30
local wait = tonumber(os.getenv("WAIT") or "") or 3
local now = ARDOUR.LuaAPI.monotonic_time

-- "1 5 9 (latency 8), 10 (latency 0)": the instances numbered in LIST, by the latency Ardour has for them
local function by_latency(list, procs)
  local groups, order = {}, {}
  for _, i in ipairs(list) do
    local latency = procs[i]:to_insert():signal_latency()
    if not groups[latency] then
      groups[latency] = {}
      order[#order + 1] = latency
    end
    table.insert(groups[latency], i)
  end
  local text = {}
  for _, latency in ipairs(order) do
    text[#text + 1] = string.format("%s (latency %d)", table.concat(groups[latency], " "), latency)
  end
  return table.concat(text, ", ")
end

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(create_session(dir, name, 48000), "create_session failed")
local tracks = Session:new_audio_track(2, 2, nil, count, "Vemlor track", ARDOUR.PresentationInfo.max_order,
  ARDOUR.TrackMode.Normal, true)
assert(tracks:size() == count, "made " .. tracks:size() .. " tracks of " .. count)
local procs = {}
for track in tracks:iter() do
  local proc = ARDOUR.LuaAPI.new_plugin(Session, "Vemlor", ARDOUR.PluginType.VST3, "")
  assert(not proc:isnil(), "Ardour does not know Vemlor")
  assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "insert failed")
  procs[#procs + 1] = proc
end
local first = procs[1]
local index = lib.index(first:to_insert():plugin(0))
ARDOUR.LuaAPI.set_processor_param(first, index["morph active"], 0)
local presets = {}
for _, p in ipairs({ { step = 3, label = "8x" }, { step = 0, label = "1x" } }) do
  ARDOUR.LuaAPI.set_processor_param(first, index["oversampling"], p.step)
  lib.settle(first, index["oversampling"], lib.latency_at[p.step])
  local pr = first:to_insert():plugin(0):save_preset("turns-" .. p.label)
  assert(pr and pr.valid, "preset not saved")
  presets[#presets + 1] = { preset = pr, label = p.label, latency = lib.latency_at[p.step] }
end
lib.say(string.format("tracks %d, presets %s and %s", count, presets[1].label, presets[2].label))

for k = 1, loads do
  local p = presets[(k - 1) % 2 + 1]
  local loaded, heard, last = {}, {}, 0
  -- notes the instances loaded and not heard yet that Ardour now has at the preset's latency; counts
  -- those still within their time
  local function poll()
    local t, left = now(), 0
    for i, proc in ipairs(procs) do
      if loaded[i] and not heard[i] then
        if proc:to_insert():signal_latency() == p.latency then
          heard[i] = (t - loaded[i]) / 1e6
          last = math.max(last, heard[i])
        elseif t - loaded[i] < wait * 1e6 then
          left = left + 1
        end
      end
    end
    return left
  end
  for i, proc in ipairs(procs) do
    proc:to_insert():plugin(0):load_preset(p.preset)
    loaded[i] = now()
    poll()
  end
  while poll() > 0 do
    ARDOUR.LuaAPI.usleep(50000)
  end
  local missing = {}
  for i = 1, count do
    if not heard[i] or heard[i] > wait then
      missing[#missing + 1] = i
    end
  end
  lib.say(string.format("load %d %s: heard %d of %d within %g s, the last after %.2f s%s", k, p.label,
    count - #missing, count, wait, last, #missing > 0 and "; not heard: " .. by_latency(missing, procs) or ""))
end

-- the end: a second more of process cycles, then Ardour's latencies against the last preset's
ARDOUR.LuaAPI.usleep(1000000)
local p, wrong = presets[(loads - 1) % 2 + 1], {}
for i, proc in ipairs(procs) do
  if proc:to_insert():signal_latency() ~= p.latency then
    wrong[#wrong + 1] = i
  end
end
lib.say(string.format("end: %d of %d at the %s preset's latency %d%s", count - #wrong, count, p.label, p.latency,
  #wrong > 0 and "; not: " .. by_latency(wrong, procs) or ""))
lib.say("harness-preset-turns-ok")
collectgarbage()
close_session()

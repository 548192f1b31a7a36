-- ardour7-lua ardour-write-preset.lua  (env: SESSION_DIR, SESSION_NAME, CASE)
-- A preset loaded after a value Ardour wrote that only blocks carried. Ardour gives its writes to the
-- next blocks at once and to the plug-in's controller only at its next read of the value. Vemlor at
-- 1x with MORPH off; the case's value saved as an Ardour preset; the instance put back to the older
-- value and read back; with CASE 4x-then-8x, 4x written and read back too; then the preset's value
-- written through the insert's control and, 200 ms of process cycles later and no read between, the
-- preset loaded through Ardour's own preset loading (VST3Plugin::load_preset). Prints the value
-- Ardour shows and its latency for the preset and after the load, then saves the session.
-- CASE: oversampling (1x, 8x written), drive (0.2, 0.8 written), 4x-then-8x.
local lib = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "ardour-lib.lua")
local dir, name, case = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME"), os.getenv("CASE")
local cases = {
  ["oversampling"] = { label = "oversampling", saved = 3, before = 0 },
  ["drive"] = { label = "drive", saved = 0.8, before = 0.2 },
  ["4x-then-8x"] = { label = "oversampling", saved = 3, before = 0, first = 2 },
}
local c = assert(cases[case], "CASE is oversampling, drive or 4x-then-8x")
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(create_session(dir, name, 48000), "create_session failed")
local track = Session:new_audio_track(2, 2, nil, 1, "Vemlor track", ARDOUR.PresentationInfo.max_order,
  ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(Session, "Vemlor", ARDOUR.PluginType.VST3, "")
assert(not proc:isnil(), "Ardour does not know Vemlor")
assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "insert failed")
local plug = proc:to_insert():plugin(0)
local index = lib.index(plug)
local ovs, morph, param = index["oversampling"], index["morph active"], index[c.label]
assert(ovs and morph and param, "parameters not found")
-- Ardour's own value (a read: it first gives the controller a write it still holds)
local function shown() return ARDOUR.LuaAPI.get_processor_param(proc, param, true) end
local function latency() return proc:to_insert():signal_latency() end
-- process cycles with a read each turn, as Ardour's GUI makes, until Ardour has the latency given
-- (without a window a latency change a host write makes reaches Ardour only with its next call)
local function settle(want)
  for _ = 1, 30 do
    ARDOUR.LuaAPI.usleep(100000)
    shown()
    if want == nil or latency() == want then return end
  end
end
local function latencyAt(value) return c.label == "oversampling" and ({ 0, 6, 7, 8 })[value + 1] or 0 end
local function write(value) assert(ARDOUR.LuaAPI.set_processor_param(proc, param, value), "write failed") end

ARDOUR.LuaAPI.set_processor_param(proc, morph, 0)
ARDOUR.LuaAPI.set_processor_param(proc, ovs, 0)
settle(0)
write(c.saved)
settle(latencyAt(c.saved))
local pr = plug:save_preset("harness")
print(string.format("preset: %s=%g latency=%d", c.label, shown(), latency()))
write(c.before)
settle(latencyAt(c.before))
print(string.format("read back: %s=%g latency=%d", c.label, shown(), latency()))
if c.first then
  write(c.first)
  settle(latencyAt(c.first))
  print(string.format("read back: %s=%g latency=%d", c.label, shown(), latency()))
end
write(c.saved)
ARDOUR.LuaAPI.usleep(200000)
print("loading the preset")
io.stdout:flush()
print("loaded", plug:load_preset(pr))
io.stdout:flush()
settle(latencyAt(c.saved))
ARDOUR.LuaAPI.usleep(500000)
print(string.format("after the load: %s=%g latency=%d", c.label, shown(), latency()))
assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
print("harness-write-preset-ok")
collectgarbage()
close_session()

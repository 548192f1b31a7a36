-- ardour7-lua ardour-preset-load.lua  (env: SESSION_DIR, SESSION_NAME)
-- Vemlor's state saved as an Ardour preset with another oversampling factor (another latency) and
-- MORPH off; a second Vemlor made with that preset; then the preset loaded into the first one through
-- Ardour's own preset loading (VST3Plugin::load_preset), which restores it with setState. Prints
-- Ardour's latency for each instance after a second of process cycles, then each one's oversampling
-- and MORPH switch as Ardour reads them.
local dir, name = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME")
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(create_session(dir, name, 48000), "create_session failed")
local tracks = Session:new_audio_track(2, 2, nil, 1, "Vemlor track", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local proc = ARDOUR.LuaAPI.new_plugin(Session, "Vemlor", ARDOUR.PluginType.VST3, "")
assert(tracks:front():add_processor_by_index(proc, 0, nil, true) == 0, "insert failed")
local plug = proc:to_insert():plugin(0)
local ovs, morph = -1, -1
for i = 0, plug:parameter_count() - 1 do
  if plug:parameter_label(i) == "oversampling" then ovs = i end
  if plug:parameter_label(i) == "morph active" then morph = i end
end
local function values(p)
  return string.format("oversampling=%g morph=%g",
    ARDOUR.LuaAPI.get_processor_param(p, ovs, true), ARDOUR.LuaAPI.get_processor_param(p, morph, true))
end
-- host values reach the plug-in with its next blocks; waits until Ardour has the latency they give.
-- Without a window Vemlor has no run loop, and it reports a latency change a host write made only
-- when the host next calls it: a value read each turn stands for the reads Ardour's GUI makes.
local function settle(p, latency)
  for _ = 1, 30 do
    ARDOUR.LuaAPI.usleep(100000)
    ARDOUR.LuaAPI.get_processor_param(p, ovs, true)
    if p:to_insert():signal_latency() == latency then return end
  end
end
ARDOUR.LuaAPI.set_processor_param(proc, ovs, 3)
ARDOUR.LuaAPI.set_processor_param(proc, morph, 0)
settle(proc, 8)
local pr = plug:save_preset("harness")
print("saved preset", pr.label, pr.uri)
print("preset:", values(proc))
ARDOUR.LuaAPI.set_processor_param(proc, ovs, 0)
settle(proc, 0)
print("before the load:", values(proc), "latency=" .. proc:to_insert():signal_latency())
io.stdout:flush()
-- new_plugin looks the preset up by its label and loads it before the insert
local second = ARDOUR.LuaAPI.new_plugin(Session, "Vemlor", ARDOUR.PluginType.VST3, pr.label)
assert(not second:isnil(), "second instance not made")
assert(tracks:front():add_processor_by_index(second, 1, nil, true) == 0, "second insert failed")
print("second instance:", values(second))
print("loading the preset")
io.stdout:flush()
print("loaded", plug:load_preset(pr))
io.stdout:flush()
-- Ardour's process cycles (dummy backend) run on while this thread sleeps; no other call into the
-- plug-in before the latency is read, as after a load from Ardour's menus
ARDOUR.LuaAPI.usleep(1000000)
print(string.format("latency: first=%d second=%d", proc:to_insert():signal_latency(), second:to_insert():signal_latency()))
print("first instance:", values(proc))
assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
print("harness-preset-load-ok")
collectgarbage()
close_session()

-- ardour7-lua ardour-preset-load.lua  (env: SESSION_DIR, SESSION_NAME)
-- Vemlor's state saved as an Ardour preset with another oversampling factor (another latency) and
-- MORPH off; a second Vemlor made with that preset; then the preset loaded into the first one through
-- Ardour's own preset loading (VST3Plugin::load_preset), which restores it with setState.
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
ARDOUR.LuaAPI.set_processor_param(proc, ovs, 3)
ARDOUR.LuaAPI.set_processor_param(proc, morph, 0)
-- host values reach the plug-in with its next blocks
ARDOUR.LuaAPI.usleep(300000)
local pr = plug:save_preset("harness")
print("saved preset", pr.uri)
ARDOUR.LuaAPI.set_processor_param(proc, ovs, 0)
ARDOUR.LuaAPI.usleep(300000)
local second = ARDOUR.LuaAPI.new_plugin(Session, "Vemlor", ARDOUR.PluginType.VST3, pr.uri)
assert(tracks:front():add_processor_by_index(second, 1, nil, true) == 0, "second insert failed")
print("loading the preset")
io.stdout:flush()
print("loaded", plug:load_preset(pr))
assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
print("harness-preset-load-ok")
collectgarbage()
close_session()

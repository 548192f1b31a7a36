-- ardour7-lua ardour-insert-write.lua  (env: SESSION_DIR, SESSION_NAME)
-- A new session, Vemlor inserted (a new instance, on its starter preset), and at once one value
-- written through the insert's control (MORPH off, "morph active" = 0); then 1.5 s of process cycles
-- with no other call into the plug-in. Prints the value Ardour holds for every input control, as its
-- controls show them ("value INDEX VALUE LOWER UPPER LABEL"), and saves the session: its saved
-- plug-in state holds the plug-in's own values, its <Port> elements Ardour's.
local dir, name = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME")
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(create_session(dir, name, 48000), "create_session failed")
local track = Session:new_audio_track(2, 2, nil, 1, "Vemlor track", ARDOUR.PresentationInfo.max_order,
  ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(Session, "Vemlor", ARDOUR.PluginType.VST3, "")
assert(not proc:isnil(), "Ardour does not know Vemlor")
assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "insert failed")
local plug = proc:to_insert():plugin(0)
local morph
for i = 0, plug:parameter_count() - 1 do
  if plug:parameter_label(i) == "morph active" then
    morph = i
  end
end
assert(morph, "no parameter morph active")
assert(ARDOUR.LuaAPI.set_processor_param(proc, morph, 0), "writing morph active failed")
ARDOUR.LuaAPI.usleep(1500000)
for i = 0, plug:parameter_count() - 1 do
  local id, refs = plug:nth_parameter(i, false)
  if refs[2] and plug:parameter_is_input(id) and plug:parameter_is_control(id) then
    local _, d = plug:get_parameter_descriptor(id, ARDOUR.ParameterDescriptor())
    print(string.format("value %d %.9g %.9g %.9g %s", i, ARDOUR.LuaAPI.get_processor_param(proc, i, false), d[2].lower,
      d[2].upper, plug:parameter_label(id)))
  end
end
assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
print("harness-insert-write-ok")
collectgarbage()
close_session()

-- ardour7-lua ardour-make-session.lua
--   (env: SESSION_DIR, SESSION_NAME, optional PRESET_NAME, PRESET_OVERSAMPLING, SESSION_OVERSAMPLING,
--    SIGNAL_SECONDS, AUTOMATE_AT, TRACK_ONLY)
-- A session on the dummy backend with one stereo audio track "Vemlor track" carrying Vemlor.
-- With PRESET_NAME, Vemlor's state is first saved as an Ardour user preset of that name (MORPH off,
-- oversampling PRESET_OVERSAMPLING, a step 0..3 for 1x..8x, 8x by default, drive, mix and break
-- moved), then the values are moved elsewhere (1x), so the session holds other values than the
-- preset. With SESSION_OVERSAMPLING the session keeps Vemlor at that step instead of 1x.
-- With SIGNAL_SECONDS the track plays that long: the test signal (the "Vemlor Test Signal" Lua
-- processor, in Ardour's scripts folder) bounced for 10 s and repeated end to end, and Vemlor plays
-- the patch bounces are compared with (its declared defaults, MORPH off, main hz and drive moved) at
-- SESSION_OVERSAMPLING. With AUTOMATE_AT (seconds) oversampling has an automation lane in Play: the
-- session's step until then, 1x from there on.
-- With TRACK_ONLY=1 the track carries no plug-in (one is inserted in the GUI later).
local lib = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "ardour-lib.lua")
local dir, name, preset = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME"), os.getenv("PRESET_NAME")
local preset_ovs = tonumber(os.getenv("PRESET_OVERSAMPLING") or "") or 3
local session_ovs = tonumber(os.getenv("SESSION_OVERSAMPLING") or "")
local seconds = tonumber(os.getenv("SIGNAL_SECONDS") or "")
local automate_at = tonumber(os.getenv("AUTOMATE_AT") or "")
local latency_at, rate = lib.latency_at, 48000
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(create_session(dir, name, rate), "create_session failed")
local tracks = Session:new_audio_track(2, 2, nil, 1, "Vemlor track", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert(tracks:size() == 1, "no track")
if os.getenv("TRACK_ONLY") == "1" then
  assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
  print("harness-session-ok")
  collectgarbage()
  close_session()
  return
end
if seconds then
  lib.add_signal(tracks:front(), 10 * rate, math.ceil(seconds / 10))
end
local proc = ARDOUR.LuaAPI.new_plugin(Session, "Vemlor", ARDOUR.PluginType.VST3, "")
assert(not proc:isnil(), "Ardour does not know Vemlor")
assert(tracks:front():add_processor_by_index(proc, 0, nil, true) == 0, "insert failed")
local plug = proc:to_insert():plugin(0)
local index = lib.index(plug)
-- continuous parameters are normalized in Ardour, switches count steps
-- host values reach the plug-in with its next blocks: waits for the latency they give in Ardour
local function set(values, latency)
  for label, v in pairs(values) do
    assert(index[label], "no parameter " .. label)
    ARDOUR.LuaAPI.set_processor_param(proc, index[label], v)
  end
  lib.settle(proc, index["oversampling"], latency)
end
if preset and preset ~= "" then
  set({["morph active"] = 0, ["oversampling"] = preset_ovs, ["drive"] = 0.63, ["mix"] = 0.7, ["break"] = 0.41},
    latency_at[preset_ovs])
  local pr = plug:save_preset(preset)
  assert(pr and pr.valid, "preset not saved")
  print("saved preset", pr.label, pr.uri)
  set({["oversampling"] = 0, ["drive"] = 0.1, ["mix"] = 1, ["break"] = 0}, 0)
end
if seconds then
  lib.bounce_patch(proc, session_ovs or 0)
  set({}, latency_at[session_ovs or 0])
elseif session_ovs then
  set({["oversampling"] = session_ovs}, latency_at[session_ovs])
end
if session_ovs then
  print("session latency", proc:to_insert():signal_latency())
end
if automate_at then
  local al, cl = ARDOUR.LuaAPI.plugin_automation(proc, index["oversampling"])
  assert(not al:isnil(), "no automation list for oversampling")
  -- a step, not a ramp through the factors between
  cl:set_interpolation(Evoral.InterpolationStyle.Discrete)
  cl:add(Temporal.timepos_t(0), session_ovs or 0, false, false)
  cl:add(Temporal.timepos_t(math.floor(automate_at * rate)), 0, false, false)
  local id = plug:nth_parameter(index["oversampling"], false)
  local ac = proc:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, id), false)
  assert(not ac:isnil(), "no automation control for oversampling")
  ac:set_automation_state(ARDOUR.AutoState.Play)
  print("automation", "state", ac:automation_state(), "at", automate_at, "s", cl:eval(Temporal.timepos_t(0)),
    cl:eval(Temporal.timepos_t(math.floor((automate_at + 1) * rate))))
end
if seconds then
  print("session range", Session:current_start_sample(), Session:current_end_sample())
end
assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
print("harness-session-ok")
collectgarbage()
close_session()

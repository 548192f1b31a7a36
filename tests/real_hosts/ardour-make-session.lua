-- ardour7-lua ardour-make-session.lua
--   (env: SESSION_DIR, SESSION_NAME, optional PRESET_NAME, PRESET_OVERSAMPLING, SESSION_OVERSAMPLING)
-- A session on the dummy backend with one stereo audio track "Vemlor track" carrying Vemlor.
-- With PRESET_NAME, Vemlor's state is first saved as an Ardour user preset of that name (MORPH off,
-- oversampling PRESET_OVERSAMPLING, a step 0..3 for 1x..8x, 8x by default, drive, mix and break
-- moved), then the values are moved elsewhere (1x), so the session holds other values than the
-- preset. With SESSION_OVERSAMPLING the session keeps Vemlor at that step instead of 1x. With
-- TRACK_ONLY=1 the track carries no plug-in (one is inserted in the GUI later).
local dir, name, preset = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME"), os.getenv("PRESET_NAME")
local preset_ovs = tonumber(os.getenv("PRESET_OVERSAMPLING") or "") or 3
local session_ovs = tonumber(os.getenv("SESSION_OVERSAMPLING") or "")
-- Vemlor's latency in samples at oversampling steps 0..3
local latency_at = { [0] = 0, 6, 7, 8 }
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(create_session(dir, name, 48000), "create_session failed")
local tracks = Session:new_audio_track(2, 2, nil, 1, "Vemlor track", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert(tracks:size() == 1, "no track")
if os.getenv("TRACK_ONLY") == "1" then
  assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
  print("harness-session-ok")
  collectgarbage()
  close_session()
  return
end
local proc = ARDOUR.LuaAPI.new_plugin(Session, "Vemlor", ARDOUR.PluginType.VST3, "")
assert(not proc:isnil(), "Ardour does not know Vemlor")
assert(tracks:front():add_processor_by_index(proc, 0, nil, true) == 0, "insert failed")
local plug = proc:to_insert():plugin(0)
local index = {}
for i = 0, plug:parameter_count() - 1 do index[plug:parameter_label(i)] = i end
-- continuous parameters are normalized in Ardour, switches count steps
-- host values reach the plug-in with its next blocks: waits for the latency they give in Ardour
-- (without a window, Vemlor reports it when the host next calls it: a value read each turn)
local function set(values, latency)
  for label, v in pairs(values) do
    assert(index[label], "no parameter " .. label)
    ARDOUR.LuaAPI.set_processor_param(proc, index[label], v)
  end
  for _ = 1, 30 do
    ARDOUR.LuaAPI.usleep(100000)
    ARDOUR.LuaAPI.get_processor_param(proc, index["oversampling"], true)
    if proc:to_insert():signal_latency() == latency then break end
  end
  ARDOUR.LuaAPI.usleep(200000)
end
if preset and preset ~= "" then
  set({["morph active"] = 0, ["oversampling"] = preset_ovs, ["drive"] = 0.63, ["mix"] = 0.7, ["break"] = 0.41},
    latency_at[preset_ovs])
  local pr = plug:save_preset(preset)
  assert(pr and pr.valid, "preset not saved")
  print("saved preset", pr.label, pr.uri)
  set({["oversampling"] = 0, ["drive"] = 0.1, ["mix"] = 1, ["break"] = 0}, 0)
end
if session_ovs then
  set({["oversampling"] = session_ovs}, latency_at[session_ovs])
  print("session latency", proc:to_insert():signal_latency())
end
assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
print("harness-session-ok")
collectgarbage()
close_session()

-- ardour7-lua ardour-morph-off-render-session.lua  (env: SESSION_DIR, SESSION_NAME, SIGNAL_SECONDS)
-- A session on the dummy backend with two stereo audio tracks, "Vemlor track" (first: the Mixer's
-- first strip, where the GUI's plug-in selector inserts Vemlor) and "closed track", each playing the
-- test signal (the "Vemlor Test Signal" Lua processor, in Ardour's scripts folder) for SIGNAL_SECONDS,
-- neither with a plug-in: morph-off-render-run inserts the two new instances from the GUI.
local lib = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "ardour-lib.lua")
local dir, name = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME")
local seconds = tonumber(os.getenv("SIGNAL_SECONDS") or "") or 8
local rate = 48000
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(create_session(dir, name, rate), "create_session failed")
for _, track in ipairs({ "Vemlor track", "closed track" }) do
  local tracks = Session:new_audio_track(2, 2, nil, 1, track, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  assert(tracks:size() == 1, "no track " .. track)
  lib.add_signal(tracks:front(), seconds * rate, 1)
end
assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
print("harness-session-ok")
collectgarbage()
close_session()

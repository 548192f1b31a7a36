-- ardour7-lua ardour-big-buffer.lua  (env: SESSION_DIR, SESSION_NAME, STAGE, BUFFER)
-- Ardour's engine at BUFFER samples a cycle (8192 by default) on the dummy backend, Vemlor's window
-- never opened (the Lua tool opens none). The track "Vemlor track" plays the test signal (the "Vemlor
-- Test Signal" Lua processor, in Ardour's scripts folder) for 10 s.
-- STAGE make: a new session; Vemlor inserted (a new instance on its starter preset), 1.5 s of process
--   cycles with no call into it, the snapshot "new" saved (what Ardour shows of a new instance); then
--   only MORPH off, 8x, main hz and drive written (for the other values Ardour goes on showing its
--   declared defaults where the starter's play), 1.5 s of cycles with a value read every 100 ms (as
--   Ardour's GUI reads them), a bounce "before-save" (Track:bounce_range with processing through
--   Vemlor), and the session saved.
-- STAGE reopen: the saved session loaded, 1.5 s of cycles with no call into Vemlor, the snapshot
--   "reopened" saved (what Ardour shows at BUFFER), a bounce "reopened"; then the buffer halved, 1.5 s
--   of cycles with a value read every 100 ms, a bounce "lowered"; the session saved.
-- STAGE reference: the saved session loaded (a copy, at a smaller BUFFER), once Ardour has the latency
--   of 8x, the bounce named "reference".
-- Prints "latency: WHEN ardour=A" (Ardour's latency for Vemlor, PluginInsert:signal_latency()) and
-- "bounced: NAME latency=A" a bounce; then "harness-big-buffer-ok".
local lib = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "ardour-lib.lua")
local dir, name, stage = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME"), os.getenv("STAGE")
local buffer = tonumber(os.getenv("BUFFER") or "") or 8192
local rate, seconds, step = 48000, 10, 3

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(AudioEngine:set_buffer_size(buffer) == 0, "the engine refused " .. buffer .. " samples a cycle")
local track, proc
if stage == "make" then
  assert(create_session(dir, name, rate), "create_session failed")
  local tracks = Session:new_audio_track(2, 2, nil, 1, "Vemlor track", ARDOUR.PresentationInfo.max_order,
    ARDOUR.TrackMode.Normal, true)
  assert(tracks:size() == 1, "no track")
  track = tracks:front()
  lib.add_signal(track, seconds * rate)
  proc = ARDOUR.LuaAPI.new_plugin(Session, "Vemlor", ARDOUR.PluginType.VST3, "")
  assert(not proc:isnil(), "Ardour does not know Vemlor")
  assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "insert failed")
else
  assert(load_session(dir, name), "loading the session failed")
  track = Session:route_by_name("Vemlor track")
  assert(not track:isnil(), "no Vemlor track")
  proc = track:nth_plugin(0)
  assert(not proc:isnil(), "the track has no plug-in")
end
local ovs = lib.index(proc:to_insert():plugin(0))["oversampling"]
lib.say("engine:", "buffer=" .. buffer, "stage=" .. stage)

local function latency(when)
  lib.say("latency:", when, "ardour=" .. proc:to_insert():signal_latency())
end

local function bounce(label)
  local region = track:to_track():bounce_range(0, seconds * rate, ARDOUR.InterThreadInfo(), proc, true, label)
  assert(not region:isnil(), "the bounce failed")
  lib.say("bounced:", region:name(), "latency=" .. proc:to_insert():signal_latency())
end

local function save(snapshot)
  assert(Session:save_state(snapshot, false, false, false, false, false) == 0, "save failed")
end

ARDOUR.LuaAPI.usleep(1500000)
if stage == "make" then
  latency("new instance")
  save("new")
  -- not lib.bounce_patch, which writes every value: those left unwritten are saved as Ardour's
  -- declared defaults while the state holds the starter's
  lib.patch_moves(proc, step)
  lib.settle(proc, ovs, lib.latency_at[step])
  latency("patch written")
  bounce("before-save")
  latency("after the bounce")
elseif stage == "reopen" then
  latency("reopened")
  save("reopened")
  bounce("reopened")
  -- the user lowers the buffer below 8192 samples
  assert(AudioEngine:set_buffer_size(buffer // 2) == 0, "the engine refused " .. buffer // 2 .. " samples a cycle")
  lib.settle(proc, ovs, lib.latency_at[step])
  latency("lowered")
  bounce("lowered")
else
  lib.settle(proc, ovs, lib.latency_at[step])
  latency("reference")
  bounce("reference")
end
save("")
lib.say("harness-big-buffer-ok")
collectgarbage()
close_session()

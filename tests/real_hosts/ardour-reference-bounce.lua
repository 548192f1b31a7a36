-- ardour7-lua ardour-reference-bounce.lua  (env: SESSION_DIR, SESSION_NAME, optional ALSO_AT)
-- Loads a saved session whose "Vemlor track" plays a signal through Vemlor, waits until Ardour has the
-- latency Vemlor's oversampling gives, then bounces the session's range with processing through Vemlor
-- (Track:bounce_range, Vemlor its included end point) as "reference-Nx" (N the factor). With ALSO_AT, a
-- step 0..3 (1x..8x), oversampling's automation is then switched off, oversampling written to that
-- step and, once Ardour has its latency, a second bounce made. Ardour leaves the latency it knows at a bounce's start out of its region, so
-- these are what a freeze of the same range writes when the latency does not change during it.
-- Prints "reference: NAME latency=L" a bounce.
local lib = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "ardour-lib.lua")
local dir, name = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME")
local also = tonumber(os.getenv("ALSO_AT") or "")
local factor = { [0] = "1x", "2x", "4x", "8x" }

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(load_session(dir, name), "loading the session failed")
local track = Session:route_by_name("Vemlor track")
assert(not track:isnil(), "no Vemlor track")
local proc = track:nth_plugin(0)
assert(not proc:isnil(), "the track has no plug-in")
local ovs = lib.index(proc:to_insert():plugin(0))["oversampling"]
local from, to = Session:current_start_sample(), Session:current_end_sample()
assert(to > from, "the session has no range")

local function bounce()
  local step = math.floor(ARDOUR.LuaAPI.get_processor_param(proc, ovs, true) + 0.5)
  lib.settle(proc, ovs, lib.latency_at[step])
  local latency = proc:to_insert():signal_latency()
  local region = track:to_track():bounce_range(from, to, ARDOUR.InterThreadInfo(), proc, true, "reference-" .. factor[step])
  assert(not region:isnil(), "the bounce failed")
  lib.say("reference:", region:name(), "latency=" .. latency, "want=" .. lib.latency_at[step], "from=" .. from, "to=" .. to)
end

bounce()
if also then
  local plug = proc:to_insert():plugin(0)
  local id = plug:nth_parameter(ovs, false)
  proc:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, id), false)
    :set_automation_state(ARDOUR.AutoState.Off)
  ARDOUR.LuaAPI.set_processor_param(proc, ovs, also)
  bounce()
end
assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
lib.say("harness-reference-ok")
collectgarbage()
close_session()

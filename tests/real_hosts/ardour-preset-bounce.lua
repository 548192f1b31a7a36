-- ardour7-lua ardour-preset-bounce.lua  (env: SESSION_DIR, SESSION_NAME, PRESET_OVERSAMPLING)
-- A preset loaded through Ardour's own preset loading, then at once a bounce with processing through
-- Vemlor (Track:bounce_range with Vemlor as its included end point: Session::write_one_track on this
-- thread, the one that made the plug-in, under the wrapper's lock). The track plays the test signal
-- (the "Vemlor Test Signal" Lua processor from Ardour's scripts folder, bounced onto it). The preset
-- holds another oversampling factor (PRESET_OVERSAMPLING, a step 0..3 for 1x..8x; 8x by default), so
-- another latency, which the bounce must leave out of its region as Ardour does for a latency it knows.
-- Prints Ardour's latency for Vemlor before the load and after the bounce; then, once Ardour has the
-- preset's latency, a reference bounce, and the delay of the first bounce against it ("delay: N").
local lib = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "ardour-lib.lua")
local dir, name = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME")
local step = tonumber(os.getenv("PRESET_OVERSAMPLING") or "") or 3
local latency_at, say = lib.latency_at, lib.say
local rate, frames = 48000, 96000

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(create_session(dir, name, rate), "create_session failed")
local track = Session:new_audio_track(2, 2, nil, 1, "Vemlor track", ARDOUR.PresentationInfo.max_order,
  ARDOUR.TrackMode.Normal, true):front()
lib.add_signal(track, frames)

local proc = ARDOUR.LuaAPI.new_plugin(Session, "Vemlor", ARDOUR.PluginType.VST3, "")
assert(not proc:isnil(), "Ardour does not know Vemlor")
assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "insert failed")
local plug = proc:to_insert():plugin(0)
local index = lib.index(plug)
local function settle(latency)
  lib.settle(proc, index["oversampling"], latency)
end

lib.bounce_patch(proc, step)
settle(latency_at[step])
local pr = plug:save_preset("harness")
assert(pr and pr.valid, "preset not saved")
say("preset:", "oversampling=" .. step, "latency=" .. latency_at[step])
ARDOUR.LuaAPI.set_processor_param(proc, index["oversampling"], 0)
settle(0)
say("before the load:", "latency=" .. proc:to_insert():signal_latency())

say("loading the preset and bouncing")
plug:load_preset(pr)
local bounced = track:to_track():bounce_range(0, frames, ARDOUR.InterThreadInfo(), proc, true, "at-once")
assert(not bounced:isnil(), "the bounce failed")
say("bounced:", "latency=" .. proc:to_insert():signal_latency())

settle(latency_at[step])
say("settled:", "latency=" .. proc:to_insert():signal_latency())
local reference = track:to_track():bounce_range(0, frames, ARDOUR.InterThreadInfo(), proc, true, "reference")
assert(not reference:isnil(), "the reference bounce failed")

local function samples(region, channel)
  local mem = ARDOUR.DSP.DspShm(frames)
  local n = region:to_audioregion():to_readable():read(mem:to_float(0), 0, frames, channel)
  assert(n == frames, "read " .. n .. " samples of " .. frames)
  local view, copy = mem:to_float(0):array(), {}
  for i = 1, frames do
    copy[i] = view[i]
  end
  return copy
end

-- the delay of the first bounce against the reference: the shift that matches them best once the
-- hosts' histories have settled (after 0.25 s)
local best, delay, at = math.huge, nil, {}
local a, r = { samples(bounced, 0), samples(bounced, 1) }, { samples(reference, 0), samples(reference, 1) }
for d = -16, 16 do
  local worst = 0
  for c = 1, 2 do
    for i = rate // 4, frames - 16 do
      worst = math.max(worst, math.abs(a[c][i + d] - r[c][i]))
    end
  end
  at[d] = worst
  if worst < best then
    best, delay = worst, d
  end
end
local peak = 0
for i = 1, frames do
  peak = math.max(peak, math.abs(r[1][i]))
end
say(string.format("delay: %d samples (largest difference there %.3g, at a delay of %d %.3g; reference peak %.3g), "
  .. "lengths %d %d", delay, best, latency_at[step], at[latency_at[step]], peak, bounced:length():samples(),
  reference:length():samples()))
assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
say("harness-preset-bounce-ok")
collectgarbage()
close_session()

-- Pieces the harness's ardour7-lua scripts share. Load it with
--   local lib = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "ardour-lib.lua")
-- (ardour7-lua gives a script no arg[0]; the source path is the one the shell scripts pass).
local lib = {}

-- Vemlor's latency in samples at oversampling steps 0..3 (1x..8x)
lib.latency_at = { [0] = 0, 6, 7, 8 }

function lib.say(...)
  print(...)
  io.stdout:flush()
end

-- the parameter index of each label of the plug-in
function lib.index(plug)
  local index = {}
  for i = 0, plug:parameter_count() - 1 do
    index[plug:parameter_label(i)] = i
  end
  return index
end

-- Host values reach the plug-in with its next blocks; waits (up to 3 s) until Ardour has the latency
-- they give. Without a window Vemlor has no run loop, and it reports a latency change a host write made
-- only when the host next calls it: a value read each turn stands for the reads Ardour's GUI makes.
function lib.settle(proc, read_index, latency)
  for _ = 1, 30 do
    ARDOUR.LuaAPI.usleep(100000)
    ARDOUR.LuaAPI.get_processor_param(proc, read_index, true)
    if proc:to_insert():signal_latency() == latency then
      break
    end
  end
  ARDOUR.LuaAPI.usleep(200000)
end

-- Every value at its declared default: some starter patches feed back chaotically, and two bounces
-- of one of them would not match however they were aligned.
function lib.defaults(proc)
  local plug = proc:to_insert():plugin(0)
  for i = 0, plug:parameter_count() - 1 do
    local id, refs = plug:nth_parameter(i, false)
    if refs[2] and plug:parameter_is_input(id) and plug:parameter_is_control(id) then
      local _, d = plug:get_parameter_descriptor(id, ARDOUR.ParameterDescriptor())
      ARDOUR.LuaAPI.set_processor_param(proc, i, d[2].normal)
    end
  end
end

-- The values the bounces' patch moves from the declared defaults: MORPH off, main hz and drive, and
-- oversampling STEP (0..3 for 1x..8x). Written as host values: settle before relying on them.
function lib.patch_moves(proc, step)
  local index = lib.index(proc:to_insert():plugin(0))
  for label, v in pairs({ ["morph active"] = 0, ["oversampling"] = step, ["main hz"] = 1500, ["drive"] = 0.6 }) do
    assert(index[label], "no parameter " .. label)
    ARDOUR.LuaAPI.set_processor_param(proc, index[label], v)
  end
end

-- The patch the bounces compare: the declared defaults (above) with lib.patch_moves.
function lib.bounce_patch(proc, step)
  lib.defaults(proc)
  lib.patch_moves(proc, step)
end

-- The test signal (the "Vemlor Test Signal" Lua processor, which must be in Ardour's scripts folder)
-- bounced from the generator onto TRACK for FRAMES samples, so that every bounce reads the same
-- samples; with COPIES, that region COPIES times end to end (a long track without a long bounce).
function lib.add_signal(track, frames, copies)
  local gen = ARDOUR.LuaAPI.new_luaproc(Session, "Vemlor Test Signal")
  assert(not gen:isnil(), "the test signal generator is missing")
  assert(track:add_processor_by_index(gen, 0, nil, true) == 0, "the generator was not added")
  local signal = track:to_track():bounce_range(0, frames, ARDOUR.InterThreadInfo(), gen, true, "signal")
  assert(not signal:isnil(), "bouncing the test signal failed")
  assert(track:remove_processor(gen, nil, true) == 0, "the generator was not removed")
  signal:to_audioregion():set_fade_in_active(false)
  signal:to_audioregion():set_fade_out_active(false)
  track:to_track():playlist():add_region(signal, Temporal.timepos_t(0), copies or 1, false, 0, 0, false)
end

return lib

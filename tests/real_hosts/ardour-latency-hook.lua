-- A GUI Lua hook (installed by ardour_latency_hook, see ardour-hook-state.lua): on each tick of the
-- GUI's timer it writes "LATENCY CALLS" to params["path"], Ardour's latency for the first plug-in of
-- "Vemlor track" (PluginInsert:signal_latency()) and how often it has run. The GUI runs it on its main
-- thread, so the file stops changing when that thread stands still. With params["set"], once a file of
-- that name holds "LABEL VALUE" the hook writes VALUE to the parameter labelled LABEL through the
-- insert's control (as the generic controls do, ARDOUR.LuaAPI.set_processor_param), then renames the
-- file to its name with ".done" appended, "set CALLS" added to it.
ardour { ["type"] = "EditorHook", name = "Vemlor latency", description = "Ardour's latency for Vemlor, into a file" }
function signals () return LuaSignal.Set():add ({[LuaSignal.LuaTimerDS] = true}) end
function factory (params)
  local calls = 0
  return function (signal, ref, ...)
    calls = calls + 1
    local r = Session:route_by_name ("Vemlor track")
    if r:isnil () then return end
    local p = r:nth_plugin (0)
    if p:isnil () then return end
    local set = (params["set"] or "") ~= "" and io.open (params["set"], "r")
    if set then
      local label, value = set:read ("l"):match ("^(.-) (%S+)$")
      set:close ()
      local plug = p:to_insert ():plugin (0)
      for i = 0, plug:parameter_count () - 1 do
        if plug:parameter_label (i) == label then ARDOUR.LuaAPI.set_processor_param (p, i, tonumber (value)) end
      end
      local done = io.open (params["set"], "a")
      done:write (string.format ("set %d\n", calls))
      done:close ()
      os.rename (params["set"], params["set"] .. ".done")
    end
    local f = io.open (params["path"] .. ".new", "w")
    f:write (string.format ("%d %d\n", p:to_insert ():signal_latency (), calls))
    f:close ()
    os.rename (params["path"] .. ".new", params["path"])
  end
end

-- A GUI Lua hook (installed by ardour_latency_hook, see ardour-hook-state.lua): on each tick of the
-- GUI's timer it writes "LATENCY CALLS" to params["path"], Ardour's latency for the first plug-in of
-- "Vemlor track" (PluginInsert:signal_latency()) and how often it has run. The GUI runs it on its main
-- thread, so the file stops changing when that thread stands still.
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
    local f = io.open (params["path"] .. ".new", "w")
    f:write (string.format ("%d %d\n", p:to_insert ():signal_latency (), calls))
    f:close ()
    os.rename (params["path"] .. ".new", params["path"])
  end
end

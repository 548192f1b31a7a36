-- ardour7-lua ardour-latency-hook.lua  (env: HOOK_STATE, LATENCY_FILE, optional SET_FILE)
-- Writes to HOOK_STATE the saved state of an Ardour GUI Lua hook (what its script manager keeps for a
-- hook in the ui_scripts file, before base64): on each signal it is connected to, the hook writes
-- "LATENCY CALLS" to LATENCY_FILE, Ardour's latency for the first plug-in of "Vemlor track"
-- (PluginInsert:signal_latency()) and how often it has run. The GUI runs it on its main thread, so the file
-- stops changing when that thread stands still. The serialization is the script manager's own.
-- With SET_FILE, once a file of that name holds "LABEL VALUE" the hook writes VALUE to the parameter
-- labelled LABEL through the insert's control (as the generic controls do, ARDOUR.LuaAPI.set_processor_param),
-- then renames the file to SET_FILE.done with "set CALLS" appended.
local state_file, latency_file, set_file = os.getenv("HOOK_STATE"), os.getenv("LATENCY_FILE"), os.getenv("SET_FILE") or ""
local source = [[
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
    local set = params["set"] ~= "" and io.open (params["set"], "r")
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
]]
function ardour () end
load (source) ()
local function basic_serialize (o)
  if type (o) == "number" then return tostring (o) else return string.format ("%q", o) end
end
local function serialize (name, value)
  local rv = name .. ' = '
  if type (value) == "number" or type (value) == "string" or type (value) == "nil" then
    return rv .. basic_serialize (value) .. ' '
  elseif type (value) == "table" then
    rv = rv .. '{} '
    for k, v in pairs (value) do
      rv = rv .. serialize (string.format ("%s[%s]", name, basic_serialize (k)), v) .. ' '
    end
    return rv
  elseif type (value) == "function" then
    return rv .. string.format ("%q", string.dump (value, true))
  end
  error ("cannot save a " .. type (value))
end
local f = assert (io.open (state_file, "wb"))
f:write (serialize ('s', { ['n'] = "Vemlor latency", ['s'] = source, ['f'] = factory, ['a'] = { ['path'] = latency_file, ['set'] = set_file } }))
f:close ()
print ("harness-hook-ok")

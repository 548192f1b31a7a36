-- ardour7-lua ardour-hook-state.lua  (env: HOOK_STATE, HOOK_SOURCE, HOOK_NAME, HOOK_PATH, optional HOOK_SET)
-- Writes to HOOK_STATE the saved state of an Ardour GUI Lua hook (what its script manager keeps for a
-- hook in the ui_scripts file, before base64): the hook script in the file HOOK_SOURCE (an EditorHook
-- with signals () and factory (params)), named HOOK_NAME, its factory given params["path"] = HOOK_PATH
-- and params["set"] = HOOK_SET ("" without it).
-- The serialization is the script manager's own.
local state_file, source_file = os.getenv("HOOK_STATE"), os.getenv("HOOK_SOURCE")
local name, path, set = os.getenv("HOOK_NAME"), os.getenv("HOOK_PATH"), os.getenv("HOOK_SET") or ""
local s = assert (io.open (source_file, "r"))
local source = s:read ("a")
s:close ()
function ardour () end
load (source) ()
local function basic_serialize (o)
  if type (o) == "number" then return tostring (o) else return string.format ("%q", o) end
end
local function serialize (key, value)
  local rv = key .. ' = '
  if type (value) == "number" or type (value) == "string" or type (value) == "nil" then
    return rv .. basic_serialize (value) .. ' '
  elseif type (value) == "table" then
    rv = rv .. '{} '
    for k, v in pairs (value) do
      rv = rv .. serialize (string.format ("%s[%s]", key, basic_serialize (k)), v) .. ' '
    end
    return rv
  elseif type (value) == "function" then
    return rv .. string.format ("%q", string.dump (value, true))
  end
  error ("cannot save a " .. type (value))
end
local f = assert (io.open (state_file, "wb"))
f:write (serialize ('s', { ['n'] = name, ['s'] = source, ['f'] = factory, ['a'] = { ['path'] = path, ['set'] = set } }))
f:close ()
print ("harness-hook-ok")

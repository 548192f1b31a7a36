-- A GUI Lua hook (installed with ardour_ui_hook, see ardour-hook-state.lua): on the GUI's timer it
-- waits until the file params["path"] .. ".go" exists, then inserts a new Vemlor on "closed track" (a
-- plug-in added so opens no window). 3 s later it gives "morph active" of the first plug-in of each of
-- "Vemlor track" and "closed track" an automation lane in Play (discrete: on until sample params["set"]
-- and off from there), and bounces each track's first params["set"] * 4 samples with processing through
-- its Vemlor (Track:bounce_range, Vemlor the included end point) as "render-open" and "render-closed".
-- Writes a line a step to params["path"]: "inserted", "bounced NAME", "done", or what went wrong.
ardour { ["type"] = "EditorHook", name = "Vemlor MORPH off render", description = "Renders a MORPH off on two instances" }
function signals () return LuaSignal.Set():add ({[LuaSignal.LuaTimerDS] = true}) end
function factory (params)
  local stage, ticks = 0, 0
  local function report (text)
    local f = io.open (params["path"], "a")
    f:write (text .. "\n")
    f:close ()
  end
  local function vemlor (track)
    local r = Session:route_by_name (track)
    if r:isnil () then return nil, "no track " .. track end
    local p = r:nth_plugin (0)
    if p:isnil () then return nil, "no plug-in on " .. track end
    return r, p
  end
  local function render (track, name)
    local r, p = vemlor (track)
    if not r then report (p) return false end
    local plug = p:to_insert ():plugin (0)
    local nth, id
    for n = 0, plug:parameter_count () - 1 do
      local pid, refs = plug:nth_parameter (n, false)
      if refs[2] and plug:parameter_label (pid) == "morph active" then nth, id = n, pid end
    end
    if not nth then report ("no parameter morph active on " .. track) return false end
    local off = math.floor (tonumber (params["set"]))
    local al, cl = ARDOUR.LuaAPI.plugin_automation (p, nth)
    cl:set_interpolation (Evoral.InterpolationStyle.Discrete)
    cl:add (Temporal.timepos_t (0), 1, false, false)
    cl:add (Temporal.timepos_t (off), 0, false, false)
    p:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, id), false)
      :set_automation_state (ARDOUR.AutoState.Play)
    local region = r:to_track ():bounce_range (0, 4 * off, ARDOUR.InterThreadInfo (), p, true, name)
    if region:isnil () then report ("the bounce of " .. track .. " failed") return false end
    report ("bounced " .. region:name () .. " lane " .. cl:size () .. " events")
    return true
  end
  return function (signal, ref, ...)
    if stage == 0 then
      local go = io.open (params["path"] .. ".go", "r")
      if not go then return end
      go:close ()
      stage = 3
      local r = Session:route_by_name ("closed track")
      if r:isnil () then report ("no closed track") return end
      local proc = ARDOUR.LuaAPI.new_plugin (Session, "Vemlor", ARDOUR.PluginType.VST3, "")
      if proc:isnil () then report ("Ardour does not know Vemlor") return end
      if r:add_processor_by_index (proc, 0, nil, true) ~= 0 then report ("insert failed") return end
      report ("inserted")
      stage, ticks = 1, 0
    elseif stage == 1 then
      ticks = ticks + 1
      if ticks < 30 then return end
      stage = 3
      if render ("Vemlor track", "render-open") and render ("closed track", "render-closed") then report ("done") end
    end
  end
end

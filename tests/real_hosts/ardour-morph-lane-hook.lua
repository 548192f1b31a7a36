-- A GUI Lua hook (installed with ardour_ui_hook, see ardour-hook-state.lua): on the GUI's timer it
-- waits until the file params["path"] .. ".go" exists, then gives "morph active" of the first plug-in of
-- "Vemlor track" an automation lane in Play (on until 1 s, off after it), locates to the session's
-- start and rolls; 3 s later it stops the transport and writes "lane N events" (or what went wrong) to
-- params["path"]. Ardour plays the lane into the plug-in's blocks, as its automation does.
ardour { ["type"] = "EditorHook", name = "Vemlor morph lane", description = "Automates MORPH off, once" }
function signals () return LuaSignal.Set():add ({[LuaSignal.LuaTimerDS] = true}) end
function factory (params)
  local stage, ticks = 0, 0
  local function report (text)
    local f = io.open (params["path"], "w")
    f:write (text .. "\n")
    f:close ()
  end
  return function (signal, ref, ...)
    if stage == 0 then
      local go = io.open (params["path"] .. ".go", "r")
      if not go then return end
      go:close ()
      stage = 2
      local r = Session:route_by_name ("Vemlor track")
      if r:isnil () then report ("no track") return end
      local p = r:nth_plugin (0)
      if p:isnil () then report ("no plug-in") return end
      local plug = p:to_insert ():plugin (0)
      local nth, id
      for n = 0, plug:parameter_count () - 1 do
        local pid, refs = plug:nth_parameter (n, false)
        if refs[2] and plug:parameter_label (pid) == "morph active" then nth, id = n, pid end
      end
      if not nth then report ("no parameter morph active") return end
      local al, cl = ARDOUR.LuaAPI.plugin_automation (p, nth)
      cl:add (Temporal.timepos_t (0), 1, false, true)
      cl:add (Temporal.timepos_t (Session:nominal_sample_rate ()), 1, false, true)
      cl:add (Temporal.timepos_t (Session:nominal_sample_rate () + 1), 0, false, true)
      local ac = p:to_automatable ():automation_control (
        Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, id), false)
      ac:set_automation_state (ARDOUR.AutoState.Play)
      Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
      Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
      stage, ticks = 1, 0
      params["events"] = cl:size ()
    elseif stage == 1 then
      ticks = ticks + 1
      if ticks < 30 then return end
      Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
      report (string.format ("lane %d events", params["events"]))
      stage = 2
    end
  end
end

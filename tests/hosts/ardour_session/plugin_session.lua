-- A plug-in of the LV2 or VST3 bundle in a headless host session, in two processes.
-- "create": the host's own scan lists both plug-ins (stereo and mono); a session gets a
-- track with the stereo one, a parameter set, and is saved. "check": the saved session is
-- loaded and the value is back.
--
-- Arguments: LV2|VST3, create|check, session folder, session name, stereo id, mono id
-- (the URIs, or the class ids), parameter index (control inputs only), value (in the
-- port's units for LV2, 0..1 for VST3).

local kind, mode, folder, name, uid, monoUid = arg[1], arg[2], arg[3], arg[4], arg[5], arg[6]
local index, value = tonumber(arg[7]), tonumber(arg[8])
local pluginType = assert(({ LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3 })[kind],
                          "unknown plug-in kind " .. tostring(kind))

-- The host hands values to the plug-in on its processing thread: a few cycles may pass.
local function waitFor(check)
  for _ = 1, 200 do
    if check() then return true end
    ARDOUR.LuaAPI.usleep(25000)
  end
  return false
end

-- Compared as the host stores them, single precision.
local function same(a, b) return a ~= nil and math.abs(a - b) < 1e-6 end

local function findPlugin()
  for route in Session:get_routes():iter() do
    local i = 0
    while true do
      local candidate = route:nth_plugin(i)
      if candidate:isnil() then break end
      if candidate:to_insert():plugin(0):unique_id() == uid then return candidate end
      i = i + 1
    end
  end
  return nil
end

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy audio backend")

if mode == "create" then
  -- The host's plug-in list is only ready once a session exists.
  assert(create_session(folder, name, 48000), "session not created")
  local listed = {}
  for info in ARDOUR.LuaAPI.list_plugins():iter() do
    if info.type == pluginType then listed[info.unique_id] = info.name end
  end
  assert(listed[uid], "the host's scan does not list " .. uid)
  assert(listed[monoUid], "the host's scan does not list " .. monoUid)
  print("plugin_session: listed " .. listed[uid] .. " and " .. listed[monoUid])
  local tracks = Session:new_audio_track(2, 2, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true)
  local processor = ARDOUR.LuaAPI.new_plugin(Session, uid, pluginType, "")
  assert(not processor:isnil(), "the host cannot make " .. uid)
  assert(tracks:front():add_processor_by_index(processor, 0, nil, true) == 0, "plug-in not inserted")
  assert(ARDOUR.LuaAPI.set_processor_param(processor, index, value), "set failed")
  assert(waitFor(function()
    return same(ARDOUR.LuaAPI.get_processor_param(processor, index, true), value)
  end), "parameter " .. index .. " did not take " .. value)
  assert(Session:save_state("", false, false, false, false, false) == 0, "session not saved")
  print("plugin_session: saved")
else
  assert(load_session(folder, name), "session not loaded")
  local processor = findPlugin()
  assert(processor, "plug-in missing from the loaded session")
  local got = ARDOUR.LuaAPI.get_processor_param(processor, index, true)
  assert(same(got, value), string.format("parameter %d is %s after the reload, expected %s", index, tostring(got),
                                         tostring(value)))
  print("plugin_session: the value came back")
end

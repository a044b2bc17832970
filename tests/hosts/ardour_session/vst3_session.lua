-- The VST3 bundle in a headless host session, in two processes. "create": the host's own
-- VST3 scan lists both audio classes by their class ids; a session gets a track with the
-- stereo class, a parameter set, and is saved. "check": the saved session is loaded and the
-- value is back.
--
-- Arguments: create|check, session folder, session name, stereo class id, mono class id,
-- parameter index, value (0..1: the effect's values are the plain ones).

local mode, folder, name, uid, monoUid = arg[1], arg[2], arg[3], arg[4], arg[5]
local index, value = tonumber(arg[6]), tonumber(arg[7])

-- The host hands values to the plug-in on its processing thread: a few cycles may pass.
local function waitFor(check)
  for _ = 1, 200 do
    if check() then return true end
    ARDOUR.LuaAPI.usleep(25000)
  end
  return false
end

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

-- Compared as the host stores them, single precision.
local function same(a, b) return a ~= nil and math.abs(a - b) < 1e-6 end

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy audio backend")

if mode == "create" then
  assert(create_session(folder, name, 48000), "session not created")
  local listed = {}
  for info in ARDOUR.LuaAPI.list_plugins():iter() do
    if info.type == ARDOUR.PluginType.VST3 then listed[info.unique_id] = info.name end
  end
  assert(listed[uid], "the host's scan does not list " .. uid)
  assert(listed[monoUid], "the host's scan does not list " .. monoUid)
  print("vst3_session: listed " .. listed[uid] .. " and " .. listed[monoUid])
  local tracks = Session:new_audio_track(2, 2, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true)
  local processor = ARDOUR.LuaAPI.new_plugin(Session, uid, ARDOUR.PluginType.VST3, "")
  assert(not processor:isnil(), "the host cannot make " .. uid)
  assert(tracks:front():add_processor_by_index(processor, 0, nil, true) == 0, "plug-in not inserted")
  assert(ARDOUR.LuaAPI.set_processor_param(processor, index, value), "set failed")
  assert(waitFor(function()
    return same(ARDOUR.LuaAPI.get_processor_param(processor, index, true), value)
  end), "parameter " .. index .. " did not take " .. value)
  assert(Session:save_state("", false, false, false, false, false) == 0, "session not saved")
  print("vst3_session: saved")
else
  assert(load_session(folder, name), "session not loaded")
  local processor = findPlugin()
  assert(processor, "plug-in missing from the loaded session")
  local got = ARDOUR.LuaAPI.get_processor_param(processor, index, true)
  assert(same(got, value), string.format("parameter %d is %s after the reload, expected %s", index, tostring(got),
                                         tostring(value)))
  print("vst3_session: the value came back")
end

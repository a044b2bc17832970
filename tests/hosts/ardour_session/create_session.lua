-- First process of the session test: creates a session with one stereo track,
-- inserts the plug-in, loads the user preset the test wrote (it names the program
-- and sets every value and the dither record), changes a few parameters on top and
-- saves the session.
--
-- Arguments: session folder, session name, preset label, the preset's values as a
-- comma-separated list, then index=value pairs for the parameters to change after
-- the preset.

local folder, name, presetLabel = arg[1], arg[2], arg[3]
local presetValues = {}
for value in arg[4]:gmatch("[^,]+") do
  presetValues[#presetValues + 1] = tonumber(value)
end
local changes = {}
for i = 5, #arg do
  local index, value = arg[i]:match("^(%d+)=([%d.]+)$")
  assert(index, "bad parameter change " .. arg[i])
  changes[#changes + 1] = { index = tonumber(index), value = tonumber(value) }
end

-- The host hands chunks and parameter values to the plug-in on its processing
-- thread, so a value may take a few cycles to arrive.
local function waitFor(check)
  for _ = 1, 200 do
    if check() then return true end
    ARDOUR.LuaAPI.usleep(25000)
  end
  return false
end

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy audio backend")
assert(create_session(folder, name, 48000), "session not created")

local tracks = Session:new_audio_track(2, 2, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true)
local track = tracks:front()
local processor = ARDOUR.LuaAPI.new_plugin(Session, "Corvel Edgeform Native", ARDOUR.PluginType.LXVST, "")
assert(not processor:isnil(), "the host does not know the plug-in (scanner cache)")
assert(track:add_processor_by_index(processor, 0, nil, true) == 0, "plug-in not inserted")
local plugin = processor:to_insert():plugin(0)

local preset = plugin:preset_by_label(presetLabel)
assert(preset and preset.valid and preset.user, "user preset not found: " .. presetLabel)
assert(plugin:load_preset(preset), "preset not loaded")
assert(waitFor(function()
  for index, value in ipairs(presetValues) do
    if ARDOUR.LuaAPI.get_processor_param(processor, index - 1, true) ~= value then return false end
  end
  return true
end), "the preset's values never reached the plug-in")

for _, change in ipairs(changes) do
  assert(ARDOUR.LuaAPI.set_processor_param(processor, change.index, change.value), "set failed")
  assert(waitFor(function()
    return ARDOUR.LuaAPI.get_processor_param(processor, change.index, true) == change.value
  end), "parameter " .. change.index .. " did not take " .. change.value)
end

assert(Session:save_state("", false, false, false, false, false) == 0, "session not saved")
print("create_session: saved")

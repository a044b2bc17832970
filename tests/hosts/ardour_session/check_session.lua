-- Second process of the session test: loads the saved session, finds the plug-in
-- and checks that every parameter and the current program's name came back, then
-- saves the loaded state as a second snapshot so the test can read the chunk the
-- plug-in hands out after the reload.
--
-- Arguments: session folder, session name, expected program name, the expected
-- values as a comma-separated list, name of the snapshot to write.

local folder, name, programName, valueList, snapshot = arg[1], arg[2], arg[3], arg[4], arg[5]
local expected = {}
for value in valueList:gmatch("[^,]+") do
  expected[#expected + 1] = tonumber(value)
end

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy audio backend")
assert(load_session(folder, name), "session not loaded")

local processor
for route in Session:get_routes():iter() do
  local i = 0
  while processor == nil do
    local candidate = route:nth_plugin(i)
    if candidate:isnil() then break end
    if candidate:name() == "Corvel Edgeform Native" then processor = candidate end
    i = i + 1
  end
end
assert(processor, "plug-in missing from the loaded session")
local plugin = processor:to_insert():plugin(0)

assert(plugin:parameter_count() == #expected, "parameter count " .. plugin:parameter_count())
local failures = 0
for index, value in ipairs(expected) do
  local got = ARDOUR.LuaAPI.get_processor_param(processor, index - 1, true)
  if got ~= value then
    print(string.format("parameter %d (%s): %s, expected %s", index - 1, plugin:parameter_label(index - 1),
                        tostring(got), tostring(value)))
    failures = failures + 1
  end
end

-- The host lists the plug-in's programs as its built-in presets, read from the
-- instance the first time they are asked for: this one holds the restored bank.
local first = plugin:preset_by_uri("VST:" .. plugin:get_info().unique_id .. ":0000")
local restoredName = first and first.label or "(none)"
if restoredName ~= programName then
  print(string.format("program name: '%s', expected '%s'", restoredName, programName))
  failures = failures + 1
end

assert(Session:save_state(snapshot, false, false, false, false, false) == 0, "snapshot not saved")
assert(failures == 0, failures .. " checks failed")
print("check_session: every value and the name came back")

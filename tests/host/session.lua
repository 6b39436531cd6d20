-- Loads the plug-in into a headless session, lists its parameters, sets one, saves, reloads
-- and reads it back. Lines starting with "RESULT" are what the test checks.
-- The runner puts the globals dir, name, param and value in front of this text.
AudioEngine:set_backend ("None (Dummy)", "", "")

local function report (text)
	print ("RESULT " .. text)
	io.stdout:flush ()
end

local function plugin_of (route)
	local proc = route:nth_plugin (0)
	assert (not proc:isnil (), "plug-in not in the route")
	return proc
end

-- Session objects held from Lua keep the session alive while it closes; drop them first.
local function close ()
	collectgarbage ()
	close_session ()
end

local function create_and_save ()
	local s = create_session (dir, name, 48000)
	assert (s, "no session")
	local tracks = s:new_audio_track (1, 2, nil, 1, "Harmony", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local route = tracks:front ()
	local plugin = ARDOUR.LuaAPI.new_plugin (s, "cantorel2", ARDOUR.PluginType.LXVST, "")
	assert (not plugin:isnil (), "plug-in not found")
	assert (route:add_processor_by_index (plugin, 0, nil, true) == 0, "insert failed")

	local proc = plugin_of (route)
	local plug = proc:to_insert ():plugin (0)
	report ("count " .. plug:parameter_count ())
	for j = 0, plug:parameter_count () - 1 do
		report ("name " .. j .. " " .. plug:parameter_label (j))
	end

	assert (param < plug:parameter_count (), "no parameter " .. param)
	assert (ARDOUR.LuaAPI.set_processor_param (proc, param, value), "set failed")
	report ("set " .. ARDOUR.LuaAPI.get_processor_param (proc, param, true))
	s:save_state ("", false, false, false, false, false)
end

local function reload ()
	local s = load_session (dir, name)
	assert (s, "reload failed")
	local route = s:route_by_name ("Harmony")
	assert (not route:isnil (), "track lost")
	report ("reloaded " .. ARDOUR.LuaAPI.get_processor_param (plugin_of (route), param, true))
end

create_and_save ()
close ()
reload ()
close ()
report ("done")

-- The plug-in's state inside a session. The runner puts the globals dir, name, stage and (for
-- the export) out in front of this text; it edits the session file between the stages.
--   create: a session with one track holding the plug-in, saved
--   resave: the session loaded and saved again, without playing
--   export: the session loaded and its first seconds exported as WAV into out
AudioEngine:set_backend ("None (Dummy)", "", "")

local function report (text)
	print ("RESULT " .. text)
	io.stdout:flush ()
end

local function close ()
	collectgarbage ()
	close_session ()
end

if stage == "create" then
	local s = create_session (dir, name, 48000)
	assert (s, "no session")
	local tracks = s:new_audio_track (1, 2, nil, 1, "Harmony", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local plugin = ARDOUR.LuaAPI.new_plugin (s, "cantorel2", ARDOUR.PluginType.LXVST, "")
	assert (not plugin:isnil (), "plug-in not found")
	assert (tracks:front ():add_processor_by_index (plugin, 0, nil, true) == 0, "insert failed")
	s:save_state ("", false, false, false, false, false)
elseif stage == "resave" then
	local s = load_session (dir, name)
	assert (s, "load failed")
	s:save_state ("", false, false, false, false, false)
elseif stage == "export" then
	local s = load_session (dir, name)
	assert (s, "load failed")
	local e = s:simple_export ()
	e:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348")
	e:set_folder (out)
	e:set_name ("export")
	e:set_range (0, math.floor (seconds * 48000))
	assert (e:run_export (), "export failed")
end
close ()
report ("done " .. stage)

/* A plugin as an author writes it against the installed header: the six required entry points. */
#include <drenot/PalvorPlugin.h>

static struct PluginAPIFunctionTable_v_1_2_x api;

palvor_error_t palvor_init(palvor_plugin_id_t id) {
	bool muted = false;
	return api.isLocalUserMuted ? api.isLocalUserMuted(id, &muted) : PAPI_OK;
}

void palvor_shutdown(void) {}

palvor_string_t palvor_getName(void) {
	palvor_string_t name = {"Installed header check", -1, false};
	return name;
}

palvor_version_t palvor_getAPIVersion(void) {
	palvor_version_t version = PALVOR_PLUGIN_API_VERSION;
	return version;
}

void palvor_registerAPIFunctions(void *apiStruct) {
	api = *(const PluginAPIFunctionTable *)apiStruct;
}

void palvor_releaseResource(const void *pointer) {
	(void)pointer;
}

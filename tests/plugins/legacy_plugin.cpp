// An older positional-audio library as such libraries were built: it exports getPalvorPlugin,
// getPalvorPlugin2 and getPalvorPluginQt and returns records with standard-library strings. What
// the getters return is chosen by the tests (LegacyTestControl.h).

#include "LegacyTestControl.h"

#include <stdexcept>

#define LEGACY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The one control block that every getter and callback below reads and writes; legacyTest_reset
// replaces it with a value-initialised one.
LegacyTestControl control;
LegacyPluginRecord record;
// The records are file-level statics, so the pointers the getters return stay valid after the
// call; each getter call fills its record again from control.
LegacyPluginRecord2 record2;
LegacyPluginQtRecord qtRecord;

void about(void *) {
	++control.aboutCalls;
}

void configure(void *) {
	++control.configureCalls;
}

void qtAbout(QWidget *parent) {
	++control.qtAboutCalls;
	control.qtAboutParent = parent;
}

int link() {
	++control.linkCalls;
	return control.linkResult;
}

// Only the size of the map and its first entry in iteration order are kept; an empty map leaves
// firstProgram and firstProgramPID as they were.
int linkWithPrograms(const LegacyProgramMap &programs) {
	++control.link2Calls;
	control.programCount = programs.size();
	if (!programs.empty()) {
		control.firstProgram = programs.begin()->first;
		control.firstProgramPID = programs.begin()->second;
	}
	return control.linkResult;
}

void unlink() {
	++control.unlinkCalls;
}

std::wstring longDescription() {
	return control.description;
}

int fetch(float *avatarPos, float *avatarDir, float *avatarAxis, float *cameraPos, float *cameraDir, float *cameraAxis,
          std::string &context, std::wstring &identity) {
	// Writes 18 floats in order: i / 3 picks the vector, i % 3 the component, and the value is -(i
	// + 1). For example i = 4 sets avatarDir[1] to -5, so avatarPos becomes (-1, -2, -3) and
	// cameraAxis (-16, -17, -18).
	float *vectors[] = {avatarPos, avatarDir, avatarAxis, cameraPos, cameraDir, cameraAxis};
	for (int i = 0; i < 18; ++i) {
		vectors[i / 3][i % 3] = static_cast< float >(-(i + 1));
	}
	context = control.context;
	identity = control.identity;
	return control.fetchResult;
}

} // namespace

LEGACY_EXPORT LegacyTestControl *legacyTest_control() {
	return &control;
}

LEGACY_EXPORT void legacyTest_reset() {
	control = LegacyTestControl();
}

LEGACY_EXPORT LegacyPluginRecord *getPalvorPlugin() {
	// Throws before any field of the record is filled, so a throwing call leaves the record as the
	// previous call left it.
	if (control.throwInGetter) {
		throw std::runtime_error("the legacy library failed");
	}
	if (!control.offerRecord) {
		return nullptr;
	}
	record.magic = control.magic;
	record.versionText = &control.versionText;
	record.name = &control.name;
	// With withDialogs off, about and configure are null and the counters for them can never rise.
	record.about = control.withDialogs ? &about : nullptr;
	record.configure = control.withDialogs ? &configure : nullptr;
	record.link = &link;
	record.unlink = &unlink;
	record.longDescription = &longDescription;
	record.fetch = &fetch;
	return &record;
}

LEGACY_EXPORT LegacyPluginRecord2 *getPalvorPlugin2() {
	// record2 is filled whether or not it is offered; only the returned pointer depends on
	// offerRecord2.
	record2.magic = control.magic;
	record2.link = &linkWithPrograms;
	return control.offerRecord2 ? &record2 : nullptr;
}

LEGACY_EXPORT LegacyPluginQtRecord *getPalvorPluginQt() {
	qtRecord.magic = control.magic;
	// The Qt record always offers about and never configure.
	qtRecord.about = &qtAbout;
	qtRecord.configure = nullptr;
	return control.offerQtRecord ? &qtRecord : nullptr;
}

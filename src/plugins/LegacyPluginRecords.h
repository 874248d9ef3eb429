#ifndef DRENOT_PLUGINS_LEGACYPLUGINRECORDS_H_
#define DRENOT_PLUGINS_LEGACYPLUGINRECORDS_H_

// The records that older positional-audio libraries return from their exported getters
// (getPalvorPlugin, getPalvorPlugin2 and getPalvorPluginQt). The standard-library objects in them
// have the layout of the runtime library the client is built with, which such libraries share.

#include <cstdint>
#include <map>
#include <string>

class QWidget;

/// Returned by getPalvorPlugin.
struct LegacyPluginRecord {
	/// Must equal kMagic; padded to 8 bytes.
	std::uint32_t magic;
	/// A text that holds the library's version number somewhere.
	const std::wstring *versionText;
	/// The library's name; "Retracted" withdraws it.
	const std::wstring *name;
	/// The library's own dialogs, called with a null window.
	void (*about)(void *window);
	void (*configure)(void *window);
	/// Tries to link to a game; non-zero means linked.
	int (*link)();
	void (*unlink)();
	std::wstring (*longDescription)();
	/// 1 when the data are valid.
	int (*fetch)(float *avatarPos, float *avatarDir, float *avatarAxis, float *cameraPos, float *cameraDir,
	             float *cameraAxis, std::string &context, std::wstring &identity);

	static constexpr std::uint32_t kMagic = 0xf4573570;
};

/// The running programs offered to a library: name and process id.
using LegacyProgramMap = std::multimap< std::wstring, unsigned long long >;

/// Returned by getPalvorPlugin2: linking with the list of running programs.
struct LegacyPluginRecord2 {
	/// Not read; padded to 8 bytes.
	std::uint32_t magic;
	/// Non-zero means linked.
	int (*link)(const LegacyProgramMap &programs);
};

/// Returned by getPalvorPluginQt: dialogs with a parent widget. Either may be null.
struct LegacyPluginQtRecord {
	/// Not read; padded to 8 bytes.
	std::uint32_t magic;
	void (*about)(QWidget *parent);
	void (*configure)(QWidget *parent);
};

using LegacyPluginGetter = LegacyPluginRecord *(*)();
using LegacyPluginGetter2 = LegacyPluginRecord2 *(*)();
using LegacyPluginQtGetter = LegacyPluginQtRecord *(*)();

#endif

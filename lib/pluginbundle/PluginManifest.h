#ifndef DRENOT_PLUGINBUNDLE_PLUGINMANIFEST_H_
#define DRENOT_PLUGINBUNDLE_PLUGINMANIFEST_H_

#include <istream>
#include <map>
#include <string>
#include <utility>

/// What the "manifest.xml" of a plugin bundle says: the plugin's name and version and, for each
/// operating system and architecture, the path of its library inside the bundle.
class PluginManifest {
public:
	/// Reads a manifest; throws `PluginManifestException` with a text naming the first fault.
	void parse(std::istream &in);

	bool hasPluginPath(const std::string &os, const std::string &arch) const;
	/// The library path for the pair; throws `PluginManifestException` when there is none.
	std::string getPluginPath(const std::string &os, const std::string &arch) const;

	/// Three dot-separated decimal numbers.
	std::string version;
	/// Never empty after a successful parse.
	std::string name;
	/// (os, arch) to the library path; the first entry for a pair wins.
	std::map< std::pair< std::string, std::string >, std::string > pluginPaths;
};

#endif

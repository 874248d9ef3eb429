/*
 * Parses a plugin bundle's manifest.xml with the Poco DOM parser into a name, a version and a map
 * from (os, arch) to library path, throwing PluginManifestException at the first rule the document
 * breaks. parse must run before hasPluginPath and getPluginPath, which only look up the map it
 * fills. The plugin entries are read before name and version, so a bad entry is reported ahead of
 * a missing name.
 */
#include "PluginManifest.h"

#include "plugins/PluginError.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <Poco/DOM/Element.h>
#include <Poco/DOM/NodeList.h>
#include <Poco/Exception.h>
#include <Poco/SAX/InputSource.h>
#include <Poco/SAX/XMLReader.h>

#include <regex>

namespace {

/// The first direct child element of parent with that name, or null.
Poco::XML::Element *firstChildElement(Poco::XML::Element *parent, const std::string &name) {
	// Only direct children are examined, so a "name" or "assets" element nested deeper is not
	// found.
	for (Poco::XML::Node *child = parent->firstChild(); child; child = child->nextSibling()) {
		if (child->nodeType() == Poco::XML::Node::ELEMENT_NODE && child->nodeName() == name) {
			return static_cast< Poco::XML::Element * >(child);
		}
	}
	return nullptr;
}

// Every manifest fault goes through here, so each one surfaces as the same exception type with a
// plain English text.
void fail(const std::string &text) {
	throw PluginManifestException(text);
}

} // namespace

void PluginManifest::parse(std::istream &in) {
	Poco::XML::DOMParser parser;
	// Entities of a document from a bundle are never fetched or expanded into large texts.
	parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_GENERAL_ENTITIES, false);
	parser.setFeature(Poco::XML::XMLReader::FEATURE_EXTERNAL_PARAMETER_ENTITIES, false);
	Poco::AutoPtr< Poco::XML::Document > document;
	try {
		Poco::XML::InputSource source(in);
		document = parser.parse(&source);
	} catch (const Poco::Exception &) {
		// Any parser error is reported with one fixed text; the library's detail is not passed on.
		fail("Plugin manifest uses malformed XML");
	}

	Poco::XML::Element *root = document->documentElement();
	if (!root || root->nodeName() != "bundle") {
		fail("Plugin manifest is missing the root \"bundle\" element");
	}
	if (!root->hasAttribute("version")) {
		fail("Plugin manifest specifies \"bundle\" element without the \"version\" attribute");
	}
	const std::string formatVersion = root->getAttribute("version");
	// The format version must be exactly "1.0.0"; "1.0" or "1.0.0 " is refused.
	if (formatVersion != "1.0.0") {
		fail("Plugin manifest uses unknown format version \"" + formatVersion + "\"");
	}

	Poco::XML::Element *assets = firstChildElement(root, "assets");
	if (!assets) {
		fail("Plugin manifest does not contain the \"assets\" element");
	}
	// getElementsByTagName searches every descendant of assets, so plugin elements nested below
	// other elements inside it count as well.
	Poco::AutoPtr< Poco::XML::NodeList > plugins = assets->getElementsByTagName("plugin");
	for (unsigned long i = 0; i < plugins->length(); ++i) {
		Poco::XML::Node *node = plugins->item(i);
		if (node->nodeType() != Poco::XML::Node::ELEMENT_NODE) {
			fail("Plugin manifest uses \"plugin\" node of unexpected type");
		}
		Poco::XML::Element *plugin = static_cast< Poco::XML::Element * >(node);
		// The path is taken as the element's text with no trimming, so surrounding whitespace
		// becomes part of the member name that is looked up later.
		const std::string path = plugin->innerText();
		// An absent attribute reads as an empty string, so a missing attribute and an empty one
		// are refused alike.
		const std::string os = plugin->getAttribute("os");
		const std::string arch = plugin->getAttribute("arch");
		if (path.empty()) {
			fail("Plugin manifest declares \"plugin\" element with empty path");
		}
		if (os.empty()) {
			fail("Plugin manifest declares \"plugin\" element without \"os\" attribute");
		}
		if (arch.empty()) {
			fail("Plugin manifest declares \"plugin\" element without \"arch\" attribute");
		}
		// A throw further on leaves the entries read so far in pluginPaths, so the map is partly
		// filled after a failed parse.
		pluginPaths.emplace(std::make_pair(os, arch), path);
	}

	Poco::XML::Element *nameElement = firstChildElement(root, "name");
	if (!nameElement) {
		fail("Plugin manifest does not specify the \"name\" element");
	}
	Poco::XML::Element *versionElement = firstChildElement(root, "version");
	if (!versionElement) {
		fail("Plugin manifest does not specify the \"version\" element");
	}
	name = nameElement->innerText();
	version = versionElement->innerText();
	if (name.empty()) {
		fail("Plugin manifest specifies empty name");
	}
	if (version.empty()) {
		fail("Plugin manifest specifies empty version");
	}
	// regex_match needs the whole string to match: "1.2.3" passes, while "v1.2.3" and "1.2.3-beta"
	// fail.
	static const std::regex versionFormat(R"(\d+\.\d+\.\d+)");
	if (!std::regex_match(version, versionFormat)) {
		fail("Plugin manifest specifies version that does not follow the format major.minor.path");
	}
}

// A map holds at most one entry per key, so the count is 0 or 1.
bool PluginManifest::hasPluginPath(const std::string &os, const std::string &arch) const {
	return pluginPaths.count(std::make_pair(os, arch)) > 0;
}

std::string PluginManifest::getPluginPath(const std::string &os, const std::string &arch) const {
	const auto entry = pluginPaths.find(std::make_pair(os, arch));
	if (entry == pluginPaths.end()) {
		// Callers avoid this throw by checking hasPluginPath first.
		throw PluginManifestException("PluginManifest: Invalid access to getPluginPath");
	}
	return entry->second;
}

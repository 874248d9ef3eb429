/*
 * Helpers for the plugin tests: locating built test plugins, naming table cases, opening a test
 * plugin library to drive and read it, and a global state holding a plugin manager.
 * TestPluginLibrary resolves its control symbols once in the constructor, and its accessors read
 * the pointers found then. PluginEnvironment installs g_globalState before making the manager and
 * clears it after destroying the manager, so the manager never outlives the state it is attached
 * to.
 */
#include "PluginFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cctype>

#include <dlfcn.h>

QString testPluginPath(const QString &name) {
	return QStringLiteral(DRENOT_TEST_PLUGIN_DIR "/lib%1.so").arg(name);
}

TestPluginLibrary::TestPluginLibrary(const QString &path) : m_path(path) {
	// RTLD_NOW resolves every symbol at open time, so an unresolvable library fails here rather
	// than at a later call.
	m_handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
	if (!m_handle) {
		ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << ::dlerror();
		return;
	}
	// function() yields null when the symbol is absent or the open failed, so each control block
	// runs only for the library kind that exports it.
	if (auto reset = function< TestPluginResetFunction >("testPlugin_reset")) {
		reset();
		m_record = function< TestPluginRecordFunction >("testPlugin_record")();
	}
	if (auto reset = function< void (*)() >("legacyTest_reset")) {
		reset();
		m_legacy = function< LegacyTestControlFunction >("legacyTest_control")();
	}
}

TestPluginLibrary::~TestPluginLibrary() {
	if (m_handle) {
		::dlclose(m_handle);
	}
}

QStringList TestPluginLibrary::calls() const {
	// The record keeps calls as one semicolon-separated string; empty pieces are dropped, so
	// "init;load;" gives {"init", "load"}.
	return QString::fromUtf8(m_record->calls).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// For example, caseName(3, "format version 1.0") gives "3_format_version_1_0".
std::string caseName(std::size_t index, const char *label) {
	std::string name = std::to_string(index) + '_';
	for (const char *c = label; *c; ++c) {
		// The cast to unsigned char keeps std::isalnum defined for bytes above 127.
		name += std::isalnum(static_cast< unsigned char >(*c)) ? *c : '_';
	}
	return name;
}

void *TestPluginLibrary::symbol(const char *name) const {
	return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

// g_globalState points at the new state before the PluginManager is constructed, so anything
// reached during that construction sees this state.
PluginEnvironment::PluginEnvironment() {
	m_state = std::make_unique< GlobalState >();
	g_globalState = m_state.get();
	m_manager = std::make_unique< PluginManager >();
	m_state->pluginManager = m_manager.get();
}

// Teardown runs in the reverse order of construction: the manager goes while the global state is
// still set, and the global pointer is cleared before the state is freed.
PluginEnvironment::~PluginEnvironment() {
	m_manager.reset();
	m_state->pluginManager = nullptr;
	g_globalState = nullptr;
	m_state.reset();
}

// The target is Plugins/lib<name>.so under the base path unless a file name is given. It is
// removed first because QFile::copy does not overwrite an existing file.
QString PluginEnvironment::install(const QString &name, const QString &fileName) {
	const QString target = m_state->basePath.absoluteFilePath(
	    QStringLiteral("Plugins/") + (fileName.isEmpty() ? QStringLiteral("lib%1.so").arg(name) : fileName));
	QFile::remove(target);
	EXPECT_TRUE(QFile::copy(testPluginPath(name), target)) << target.toStdString();
	return target;
}

// This is a linear search on the exact path string. It finds something only after a rescan has
// listed the file.
std::shared_ptr< Plugin > PluginEnvironment::pluginAt(const QString &path) const {
	for (const std::shared_ptr< Plugin > &plugin : m_manager->getPlugins()) {
		if (plugin->getFilePath() == path) {
			return plugin;
		}
	}
	return nullptr;
}

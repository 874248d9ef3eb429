#ifndef DRENOT_TESTS_PLUGINS_PLUGINFIXTURE_H_
#define DRENOT_TESTS_PLUGINS_PLUGINFIXTURE_H_

#include "LegacyTestControl.h"
#include "TempEnvironment.h"
#include "TestPluginRecord.h"
#include "plugins/Plugin.h"
#include "plugins/PluginManager.h"
#include "settings/GlobalState.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <string>

/// The built test plugin of that target name.
QString testPluginPath(const QString &name);

/// A test name for a table case: its index and its label with every other character than a
/// letter or digit made an underscore.
std::string caseName(std::size_t index, const char *label);

/// The same library the client loads, opened by the test to choose the plugin's behaviour before
/// the client asks it, and to read what it recorded. The record is reset when it is opened; the
/// library stays mapped while this object lives.
class TestPluginLibrary {
public:
	explicit TestPluginLibrary(const QString &path);
	~TestPluginLibrary();
	TestPluginLibrary(const TestPluginLibrary &) = delete;
	TestPluginLibrary &operator=(const TestPluginLibrary &) = delete;

	const QString &path() const { return m_path; }
	/// The test plugin's record (null for the legacy library).
	TestPluginRecord &record() const { return *m_record; }
	/// The legacy library's control (null for the others).
	LegacyTestControl &legacy() const { return *m_legacy; }
	/// The entry points the plugin saw called, in order.
	QStringList calls() const;
	/// An exported function of the library.
	template < typename Function > Function function(const char *name) const {
		return reinterpret_cast< Function >(symbol(name));
	}

private:
	void *symbol(const char *name) const;

	QString m_path;
	void *m_handle = nullptr;
	TestPluginRecord *m_record = nullptr;
	LegacyTestControl *m_legacy = nullptr;
};

/// A global state over a temporary home whose plugin folder the tests fill, with the plugin
/// manager in it, as start-up makes them.
class PluginEnvironment {
public:
	PluginEnvironment();
	~PluginEnvironment();
	PluginEnvironment(const PluginEnvironment &) = delete;
	PluginEnvironment &operator=(const PluginEnvironment &) = delete;

	/// Copies the test plugin into the plugin folder; returns the copy's path.
	QString install(const QString &name, const QString &fileName = QString());
	/// The plugin the last scan made of the library at path, or null.
	std::shared_ptr< Plugin > pluginAt(const QString &path) const;

	GlobalState &state() { return *m_state; }
	PluginManager &manager() { return *m_manager; }

private:
	TempEnvironment m_environment;
	std::unique_ptr< GlobalState > m_state;
	std::unique_ptr< PluginManager > m_manager;
};

#endif

#include "PluginFixture.h"
#include "core/LogDispatch.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(PluginManager, TheScanWrapsEveryLibraryAndReportsTheOthers) {
	PluginEnvironment environment;
	const QString plugin = environment.install(QStringLiteral("plugin_full"));
	const QString legacy = environment.install(QStringLiteral("legacy_plugin"));
	const QString incomplete = environment.install(QStringLiteral("plugin_init_shutdown_only"));
	const QString text = environment.state().basePath.absoluteFilePath(QStringLiteral("Plugins/lib<b>text.so"));
	QFile file(text);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write("no library");
	file.close();
	LogDispatch::takeDeferred();

	environment.manager().rescanPlugins();

	EXPECT_EQ(environment.manager().getPlugins().size(), 2);
	ASSERT_TRUE(environment.pluginAt(plugin));
	ASSERT_TRUE(environment.pluginAt(legacy));
	EXPECT_EQ(environment.pluginAt(legacy)->getName(), QStringLiteral("Legacy test"));
	EXPECT_FALSE(environment.pluginAt(plugin)->isLoaded());

	QStringList warnings;
	for (const auto &message : LogDispatch::takeDeferred()) {
		EXPECT_EQ(message.type, LogDispatch::Warning);
		warnings << message.console;
	}
	EXPECT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
	EXPECT_TRUE(warnings.contains(
	    QStringLiteral("Non-plugin found in plugin directory: \"%1\" (Failed to initialize plugin)").arg(incomplete)))
	    << warnings.join('\n').toStdString();
	// The file name is shown as text, never as markup.
	EXPECT_TRUE(warnings.filter(QStringLiteral("lib&lt;b&gt;text.so")).size() == 1)
	    << warnings.join('\n').toStdString();
}

TEST(PluginManager, LoadingStartsAPluginAndANewScanStopsIt) {
	PluginEnvironment environment;
	const QString path = environment.install(QStringLiteral("plugin_full"));
	TestPluginLibrary library(path);
	environment.manager().rescanPlugins();
	const palvor_plugin_id_t id = environment.pluginAt(path)->getID();

	EXPECT_FALSE(environment.manager().loadPlugin(id + 1000));
	EXPECT_TRUE(environment.manager().loadPlugin(id));
	EXPECT_TRUE(environment.manager().loadPlugin(id));
	EXPECT_EQ(library.calls().count(QStringLiteral("init")), 1);
	EXPECT_TRUE(environment.manager().getPlugin(id)->isLoaded());

	environment.manager().rescanPlugins();
	EXPECT_EQ(library.calls().count(QStringLiteral("shutdown")), 1);
	EXPECT_FALSE(environment.manager().pluginExists(id));
	EXPECT_FALSE(environment.manager().getPlugin(id));
	ASSERT_TRUE(environment.pluginAt(path));
	EXPECT_NE(environment.pluginAt(path)->getID(), id);
}

TEST(PluginManager, SortedPluginsFollowTheirNamesIgnoringCase) {
	PluginEnvironment environment;
	std::vector< std::unique_ptr< TestPluginLibrary > > libraries;
	for (const char *name : {"beta", "Alpha", "alpha2"}) {
		const QString path = environment.install(QStringLiteral("plugin_full"), QStringLiteral("lib%1.so").arg(name));
		libraries.push_back(std::make_unique< TestPluginLibrary >(path));
		libraries.back()->record().name = {true, {name, -1, false}};
	}
	environment.manager().rescanPlugins();

	QStringList names;
	for (const auto &plugin : environment.manager().getPlugins(true)) {
		names << plugin->getName();
	}
	EXPECT_EQ(names, QStringList({"Alpha", "alpha2", "beta"}));
}

#include "PluginFixture.h"
#include "core/LogDispatch.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace {

/// A widget that counts the key presses and releases delivered to it, and takes them or lets them
/// go on to its parent. With an echo it first sends B of the same kind to that widget, as a widget
/// that forwards keys does.
class KeyTarget : public QWidget {
public:
	KeyTarget(bool takesKeys, QWidget *parent) : QWidget(parent), m_takesKeys(takesKeys) {
		setFocusPolicy(Qt::StrongFocus);
	}
	int deliveries = 0;
	QWidget *echo = nullptr;

protected:
	void keyPressEvent(QKeyEvent *event) override { take(event); }
	void keyReleaseEvent(QKeyEvent *event) override { take(event); }

private:
	void take(QKeyEvent *event) {
		++deliveries;
		if (echo) {
			QKeyEvent echoed(event->type(), Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
			QCoreApplication::sendEvent(echo, &echoed);
		}
		event->setAccepted(m_takesKeys);
	}
	bool m_takesKeys;
};

/// The full test plugin, scanned and loaded, for the tests of the keys it hears.
class PluginManagerKeys : public ::testing::Test {
protected:
	void SetUp() override {
		environment.manager().rescanPlugins();
		plugin = environment.pluginAt(path);
		ASSERT_TRUE(environment.manager().loadPlugin(plugin->getID()));
	}

	PluginEnvironment environment;
	const QString path = environment.install(QStringLiteral("plugin_full"));
	TestPluginLibrary library{path};
	std::shared_ptr< Plugin > plugin;
};

} // namespace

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

TEST(PluginManager, SharedObjectsAreFoundByTheirSuffixInAnyCase) {
	PluginEnvironment environment;
	const QString upper = environment.install(QStringLiteral("plugin_full"), QStringLiteral("libUpper.SO"));
	const QString mixed = environment.install(QStringLiteral("plugin_full"), QStringLiteral("libMixed.So"));
	const QString versioned = environment.install(QStringLiteral("plugin_full"), QStringLiteral("libVersioned.so.1"));
	environment.manager().rescanPlugins();

	EXPECT_TRUE(environment.pluginAt(upper));
	EXPECT_TRUE(environment.pluginAt(mixed));
	EXPECT_FALSE(environment.pluginAt(versioned));
	// The data folder's plugin folder is searched once, by its canonical path.
	const QString userFolder = QFileInfo(upper).canonicalPath();
	EXPECT_EQ(environment.manager().pluginFolders().count(userFolder), 1);
	EXPECT_EQ(environment.manager().pluginFolders().last(), userFolder);
}

TEST(PluginManager, TheStoredChoicesStartEnabledPluginsWithTheirPermissions) {
	PluginEnvironment environment;
	const QString enabled = environment.install(QStringLiteral("plugin_full"), QStringLiteral("libenabled.so"));
	const QString disabled = environment.install(QStringLiteral("plugin_full"), QStringLiteral("libdisabled.so"));
	const QString unknown = environment.install(QStringLiteral("plugin_full"), QStringLiteral("libunknown.so"));
	auto choice = [](const QString &path, bool on, bool positional, bool keyboard) {
		PluginSetting setting;
		setting.path = path;
		setting.enabled = on;
		setting.positionalDataEnabled = positional;
		setting.keyboardMonitoringAllowed = keyboard;
		return setting;
	};
	auto &stored = environment.state().settings.pluginSettings;
	stored.insert(PluginManager::settingKey(QFileInfo(enabled).absoluteFilePath()), choice(enabled, true, false, true));
	stored.insert(PluginManager::settingKey(QFileInfo(disabled).absoluteFilePath()),
	              choice(disabled, false, true, false));
	stored.insert(PluginManager::settingKey(QStringLiteral("/no/such/plugin.so")), choice({}, true, true, true));

	environment.manager().rescanPlugins();

	ASSERT_TRUE(environment.pluginAt(enabled) && environment.pluginAt(disabled) && environment.pluginAt(unknown));
	EXPECT_TRUE(environment.pluginAt(enabled)->isLoaded());
	EXPECT_FALSE(environment.pluginAt(enabled)->isPositionalDataEnabled());
	EXPECT_TRUE(environment.pluginAt(enabled)->isKeyboardMonitoringAllowed());
	EXPECT_FALSE(environment.pluginAt(disabled)->isLoaded());
	EXPECT_TRUE(environment.pluginAt(disabled)->isPositionalDataEnabled());
	// Without a stored choice: not started, positional data allowed, no keyboard.
	EXPECT_FALSE(environment.pluginAt(unknown)->isLoaded());
	EXPECT_TRUE(environment.pluginAt(unknown)->isPositionalDataEnabled());
	EXPECT_FALSE(environment.pluginAt(unknown)->isKeyboardMonitoringAllowed());
	EXPECT_EQ(stored.size(), 3);
}

TEST_F(PluginManagerKeys, ReachOnlyAllowedPluginsOnceAndNeverFromPasswordFields) {

	QWidget window;
	auto *field = new QLineEdit(&window);
	auto *password = new QLineEdit(&window);
	password->setEchoMode(QLineEdit::Password);
	auto *label = new QLabel(QStringLiteral("text"), &window);
	struct Case {
		const char *what;
		QWidget *target;
		bool allowed;
		Qt::KeyboardModifiers modifiers;
		int clicks;
		int expectedCalls;
		std::int64_t lastCode;
	} cases[] = {
	    {"a field", field, true, Qt::NoModifier, 1, 2, 65},
	    {"two clicks in a row", field, true, Qt::NoModifier, 2, 4, 65},
	    // Ctrl goes down and up around the key: four events, the key itself without modifiers.
	    {"a key with Ctrl held", field, true, Qt::ControlModifier, 1, 4, PALVOR_KEY_CONTROL},
	    // The label ignores the key, which goes on to the window: still one event each way.
	    {"a key that propagates", label, true, Qt::NoModifier, 1, 2, 65},
	    {"a password field", password, true, Qt::NoModifier, 1, 0, 0},
	    {"a plugin not allowed to listen", field, false, Qt::NoModifier, 1, 0, 0},
	};
	for (const Case &c : cases) {
		plugin->allowKeyboardMonitoring(c.allowed);
		const int before = library.calls().count(QStringLiteral("onKeyEvent"));
		for (int i = 0; i < c.clicks; ++i) {
			QTest::keyClick(c.target, Qt::Key_A, c.modifiers);
		}
		EXPECT_EQ(library.calls().count(QStringLiteral("onKeyEvent")) - before, c.expectedCalls) << c.what;
		if (c.expectedCalls > 0) {
			// The key alone, as the interface codes it, and the release last.
			EXPECT_EQ(library.record().eventArguments[0], c.lastCode) << c.what;
			EXPECT_EQ(library.record().eventArguments[1], 0) << c.what;
		}
	}
}

// Key events are often built one after another at the same address: each distinct one reaches the
// plugins once, whether it arrives at the window, as typed keys do, or is sent straight to a widget,
// as synthetic keys are.
TEST_F(PluginManagerKeys, EachEventReachesPluginsOnceHoweverItsAddressRepeats) {
	plugin->allowKeyboardMonitoring(true);
	const QString reported = QStringLiteral("onKeyEvent");

	// The window holds a parent, which holds the child and its sibling; the sibling takes keys.
	enum Target { Window, Parent, Child, Sibling };
	struct Step {
		Target focus;
		QEvent::Type type;
	};
	const std::vector< Step > focusMovesUp = {{Child, QEvent::KeyPress},
	                                          {Child, QEvent::KeyRelease},
	                                          {Parent, QEvent::KeyPress},
	                                          {Parent, QEvent::KeyRelease}};
	const std::vector< Step > oneClick = {{Child, QEvent::KeyPress}, {Child, QEvent::KeyRelease}};
	struct Case {
		const char *what;
		bool throughWindow;
		bool widgetsTakeKeys;
		bool childEchoes;
		std::vector< Step > steps;
		int expectedReports;
		int lastKey;
		std::array< int, 4 > expectedDeliveries;
	} cases[] = {
	    // The child takes its click; focus moves to its parent, which is sent the next click.
	    {"focus moving up, at the window", true, true, false, focusMovesUp, 4, 65, {0, 2, 2, 0}},
	    {"focus moving up, sent to the widgets", false, true, false, focusMovesUp, 4, 65, {0, 2, 2, 0}},
	    // Nobody takes the key: each event goes on from the child to its parent and the window.
	    {"a key going on to the window, at the window", true, false, false, oneClick, 2, 65, {2, 2, 2, 0}},
	    {"a key going on to the window, sent to the widget", false, false, false, oneClick, 2, 65, {2, 2, 2, 0}},
	    // Keys the child sends on the way are events of their own, and its key still goes on once.
	    {"a key echoed on the way, at the window", true, false, true, oneClick, 4, 66, {2, 2, 2, 2}},
	    {"a key echoed on the way, sent to the widget", false, false, true, oneClick, 4, 66, {2, 2, 2, 2}},
	};
	for (const Case &c : cases) {
		KeyTarget window(true, nullptr);
		auto *parent = new KeyTarget(c.widgetsTakeKeys, &window);
		auto *child = new KeyTarget(c.widgetsTakeKeys, parent);
		auto *sibling = new KeyTarget(true, parent);
		child->echo = c.childEchoes ? sibling : nullptr;
		const std::array< KeyTarget *, 4 > targets{{&window, parent, child, sibling}};
		window.show();
		window.activateWindow();
		ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.what;
		const int before = library.calls().count(reported);
		// One place for every event, as a function that builds its event on the stack has.
		std::optional< QKeyEvent > event;
		for (const Step &step : c.steps) {
			targets[step.focus]->setFocus();
			event.emplace(step.type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
			QObject *receiver = c.throughWindow ? static_cast< QObject * >(window.windowHandle()) : targets[step.focus];
			QCoreApplication::sendEvent(receiver, &*event);
			event.reset();
		}
		EXPECT_EQ(library.calls().count(reported) - before, c.expectedReports) << c.what;
		EXPECT_EQ(library.record().eventArguments[0], c.lastKey) << c.what;
		EXPECT_EQ(library.record().eventArguments[1], 0) << c.what;
		for (std::size_t i = 0; i < targets.size(); ++i) {
			EXPECT_EQ(targets[i]->deliveries, c.expectedDeliveries[i]) << c.what << ", target " << i;
		}
	}
}

TEST(PluginManager, ALinkedPluginsPositionsAreUsedOnlyWhenFinite) {
	PluginEnvironment environment;
	environment.state().settings.transmit_position = true;
	const QString path = environment.install(QStringLiteral("plugin_full"));
	TestPluginLibrary library(path);
	environment.manager().rescanPlugins();
	const std::shared_ptr< Plugin > plugin = environment.pluginAt(path);
	QSignalSpy linked(&environment.manager(), &PluginManager::pluginLinked);
	QSignalSpy lost(&environment.manager(), &PluginManager::pluginLostLink);
	ASSERT_TRUE(environment.manager().loadPlugin(plugin->getID()));
	// The check timer offers the running processes within a second.
	ASSERT_TRUE(linked.wait(5000));
	EXPECT_EQ(linked.takeFirst().at(0).toUInt(), plugin->getID());

	ASSERT_TRUE(environment.manager().fetchPositionalData());
	PositionalData data = environment.manager().getPositionalData();
	EXPECT_EQ(data.playerPosition, (std::array< float, 3 >{{1.0f, 2.0f, 3.0f}}));
	EXPECT_EQ(data.cameraAxis, (std::array< float, 3 >{{16.0f, 17.0f, 18.0f}}));
	EXPECT_TRUE(data.context.endsWith(QChar(0) + QStringLiteral("test-context")));
	EXPECT_EQ(data.identity, QStringLiteral("test-identity"));

	// A position that is not a number is not used, and the link stays.
	library.record().positionalNotFinite = true;
	EXPECT_FALSE(environment.manager().fetchPositionalData());
	EXPECT_TRUE(plugin->isPositionalDataActive());
	library.record().positionalNotFinite = false;
	EXPECT_TRUE(environment.manager().fetchPositionalData());

	// Unloading the linked plugin ends its link; the record is reset by the next fetch.
	environment.manager().unloadPlugin(plugin->getID());
	EXPECT_EQ(lost.size(), 1);
	EXPECT_FALSE(environment.manager().fetchPositionalData());
	EXPECT_EQ(environment.manager().getPositionalData().playerPosition, (std::array< float, 3 >{{0.0f, 0.0f, 0.0f}}));
}

/*
 * Registers a factory that the shortcut engine calls to make its engine. The factory builds a
 * GlobalShortcutWin whose bindings are read from the live settings at each call and whose presses
 * count as audio-input activity. When no global state exists, both Xbox input and the engine
 * itself default to on.
 */
#include "app/ShortcutEngineSetup.h"

#include "audio/AudioInput.h"
#include "settings/GlobalState.h"
#include "shortcuts/GlobalShortcutWin.h"

#include <QtCore/QCoreApplication>

void registerShortcutEngine() {
	GlobalShortcutEngine::setFactory([]() -> GlobalShortcutEngine * {
		GlobalShortcutWin::Config config;
		config.services.bindings = [] {
			return g_globalState ? g_globalState->settings.shortcuts : QList< Shortcut >();
		};
		// The audio input is replaced on the GUI thread, so the engine thread reaches it there.
		config.services.activity = [] {
			QMetaObject::invokeMethod(
			    qApp,
			    [] {
				    if (g_globalState && g_globalState->audioInput) {
					    g_globalState->audioInput->noteActivity();
				    }
			    },
			    Qt::QueuedConnection);
		};
		config.readInput = true;
		config.enableXbox = g_globalState ? g_globalState->settings.enable_xbox_win : true;
		auto *engine = new GlobalShortcutWin(std::move(config));
		engine->setEnabled(g_globalState ? g_globalState->settings.enable_global_shortcuts : true);
		return engine;
	});
}

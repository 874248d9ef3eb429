/*
 * Keeps one process-wide map from priority to page factory, created by the first registration and
 * deleted once the last entry is removed, so registry() returns null while none remains.
 */
#include "ui/config/ConfigRegistrar.h"

namespace {
QMap< int, ConfigPageFactory > *g_registry = nullptr;
}

ConfigRegistrar::ConfigRegistrar(int priority, ConfigPageFactory factory) : m_priority(priority) {
	if (!g_registry) {
		g_registry = new QMap< int, ConfigPageFactory >();
	}
	g_registry->insert(priority, std::move(factory));
}

ConfigRegistrar::~ConfigRegistrar() {
	if (!g_registry) {
		return;
	}
	g_registry->remove(m_priority);
	if (g_registry->isEmpty()) {
		delete g_registry;
		g_registry = nullptr;
	}
}

const QMap< int, ConfigPageFactory > *ConfigRegistrar::registry() {
	return g_registry;
}

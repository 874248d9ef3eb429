#include "ui/config/ConfigRegistrar.h"

namespace {
QMap< int, ConfigWidgetNew > *g_factories = nullptr;
}

ConfigRegistrar::ConfigRegistrar(int priority, ConfigWidgetNew factory) : m_priority(priority) {
	if (!g_factories) {
		g_factories = new QMap< int, ConfigWidgetNew >();
	}
	g_factories->insert(priority, factory);
}

ConfigRegistrar::~ConfigRegistrar() {
	if (!g_factories) {
		return;
	}
	g_factories->remove(m_priority);
	if (g_factories->isEmpty()) {
		delete g_factories;
		g_factories = nullptr;
	}
}

const QMap< int, ConfigWidgetNew > *ConfigRegistrar::factories() {
	return g_factories;
}

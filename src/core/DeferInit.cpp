#include "core/DeferInit.h"

std::multimap< int, DeferInit * > *g_deferInitRegistry = nullptr;

DeferInit::DeferInit(int priority) {
	if (!g_deferInitRegistry) {
		g_deferInitRegistry = new std::multimap< int, DeferInit * >();
	}
	// Placed before every entry of the same priority: the newest runs first.
	g_deferInitRegistry->emplace_hint(g_deferInitRegistry->lower_bound(priority), priority, this);
}

DeferInit::~DeferInit() = default;

void DeferInit::runInitializers() {
	if (!g_deferInitRegistry) {
		return;
	}
	// A copy: an initialiser may construct further registrations.
	const std::multimap< int, DeferInit * > registered = *g_deferInitRegistry;
	for (const auto &entry : registered) {
		entry.second->initialize();
	}
}

void DeferInit::runDestroyers() {
	if (!g_deferInitRegistry) {
		return;
	}
	const std::multimap< int, DeferInit * > registered = *g_deferInitRegistry;
	for (const auto &entry : registered) {
		entry.second->destroy();
	}
	delete g_deferInitRegistry;
	g_deferInitRegistry = nullptr;
}

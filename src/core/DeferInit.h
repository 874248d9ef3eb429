#ifndef DRENOT_CORE_DEFERINIT_H_
#define DRENOT_CORE_DEFERINIT_H_

#include <map>

/// Base of static objects whose work must wait until the program has started: constructing one only
/// registers it; start-up calls initialize() on every registered object once the settings are
/// loaded, and shutdown calls destroy() on each. Both run in ascending priority and, within one
/// priority, the most recently registered object first.
class DeferInit {
public:
	explicit DeferInit(int priority = 0);
	/// Does not unregister: registered objects are static and outlive the registry.
	virtual ~DeferInit();

	DeferInit(const DeferInit &) = delete;
	DeferInit &operator=(const DeferInit &) = delete;

	virtual void initialize() {}
	virtual void destroy() {}

	/// Called once by start-up after the settings are loaded.
	static void runInitializers();
	/// Called once by shutdown; afterwards the registry is gone and both calls do nothing.
	static void runDestroyers();
};

/// The registry: null until the first registration, so that registering does not depend on the order
/// in which static objects are constructed.
extern std::multimap< int, DeferInit * > *g_deferInitRegistry;

#endif

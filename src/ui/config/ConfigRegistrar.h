#ifndef DRENOT_UI_CONFIG_CONFIGREGISTRAR_H_
#define DRENOT_UI_CONFIG_CONFIGREGISTRAR_H_

#include <QtCore/QMap>

#include <functional>
#include <memory>
#include <vector>

class ConfigWidget;
struct Settings;

/// Builds one settings page, without parent, on the settings dialog's copy of the settings; the page
/// keeps the reference for its whole life.
using ConfigPageFactory = std::function< ConfigWidget *(Settings &settings) >;

/// Keeps a settings page factory registered under its priority for as long as it exists. The
/// settings dialog makes one page per registered factory, lowest priority first. A later
/// registration under a priority replaces the factory registered there; destroying either
/// registration removes the entry. GUI thread only, and never while a settings dialog exists.
///
/// Pages are registered by functions that the composition root calls and whose registrations it
/// keeps (see ConfigPageRegistrations), never by static objects.
class ConfigRegistrar {
public:
	ConfigRegistrar(int priority, ConfigPageFactory factory);
	~ConfigRegistrar();

	ConfigRegistrar(const ConfigRegistrar &) = delete;
	ConfigRegistrar &operator=(const ConfigRegistrar &) = delete;

	int priority() const { return m_priority; }

	/// The registered factories by ascending priority; null while none is registered.
	static const QMap< int, ConfigPageFactory > *registry();

private:
	const int m_priority;
};

/// The registrations a page-registering function hands back; the pages stay registered while the
/// caller keeps them.
using ConfigPageRegistrations = std::vector< std::unique_ptr< ConfigRegistrar > >;

#endif

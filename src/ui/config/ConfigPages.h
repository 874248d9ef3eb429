#ifndef DRENOT_UI_CONFIG_CONFIGPAGES_H_
#define DRENOT_UI_CONFIG_CONFIGPAGES_H_

#include "ui/config/ConfigRegistrar.h"
#include "ui/config/LookConfig.h"
#include "ui/config/ShortcutServices.h"

/// Registers the settings pages that every run has: user interface (1100), network (1300) and
/// messages (4000). The ASIO (2002) and LCD (5900) pages are registered by their back ends' deferred
/// initialisers, and only when those find a device. Called once by the composition root, which keeps
/// the registrations for the rest of the run.
ConfigPageRegistrations registerGeneralConfigPages(LookConfigServices services);

/// Registers the Shortcuts page (1200) over the services of the running program. Called once by the
/// composition root, which keeps the registration for the rest of the run.
ConfigPageRegistrations registerShortcutConfigPage(ShortcutServices services);

#endif

#include "product/Themes.h"

namespace Themes {

bool apply() {
	// No theme bundles are built in yet: the toolkit's style stays.
	return false;
}

} // namespace Themes

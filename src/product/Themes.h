#ifndef DRENOT_PRODUCT_THEMES_H_
#define DRENOT_PRODUCT_THEMES_H_

/// The interface themes.
namespace Themes {

/// Applies the configured theme and style; true when the configured one was applied. Without
/// themes the application keeps the toolkit's own style.
bool apply();

} // namespace Themes

#endif

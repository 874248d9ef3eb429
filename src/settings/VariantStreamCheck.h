#ifndef DRENOT_SETTINGS_VARIANTSTREAMCHECK_H_
#define DRENOT_SETTINGS_VARIANTSTREAMCHECK_H_

#include <QtCore/QByteArray>

/// Checks the Qt data-stream form (Qt 5.0 format) of one QVariant before Qt reads it.
///
/// Qt's readers size lists from the element count in the data before reading the elements, so a
/// short forged text can make them reserve gigabytes; Qt's readers of image and cursor types
/// need a running GUI and decode whole images. The settings store only plain values, lists and
/// maps of them, and the program's own shortcut types in variants, so the check walks exactly
/// those forms and accepts data only when every count it meets is covered by the bytes that
/// follow. Anything else (other types, truncated or inconsistent data) is refused; it would not
/// have been written by this program.
namespace VariantStreamCheck {

/// True when bytes start with a complete variant of a type the settings may hold.
bool isWellFormed(const QByteArray &bytes);

} // namespace VariantStreamCheck

#endif

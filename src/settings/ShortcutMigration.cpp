// Conversion of the button values that settings from before the JSON settings file stored.

#include "settings/ShortcutMigration.h"

#include "settings/InputTypes.h"

#include <QtCore/QUuid>

#include <optional>

namespace {

// Device classes of the older button form.
const QUuid legacyKeyboard(QStringLiteral("{6F1D2B61-D5A0-11CF-BFC7-444553540000}"));
const QUuid legacyMouse(QStringLiteral("{6F1D2B60-D5A0-11CF-BFC7-444553540000}"));
const QUuid legacyXinput(QStringLiteral("{CA3937E3-640C-4D9E-9EF3-903F8B4FBCAB}"));

bool isCurrentButton(const QVariant &button) {
	const int type = button.userType();
	return type == qMetaTypeId< InputKeyboard >() || type == qMetaTypeId< InputMouse >() ||
	       type == qMetaTypeId< InputHid >() || type == qMetaTypeId< InputXinput >();
}

/// The current value of a button stored as (code, device class); nothing when it has no such value.
std::optional< QVariant > convertLegacyButton(const QVariant &button) {
	if (!button.canConvert< QVariantList >()) {
		return std::nullopt;
	}
	const QVariantList parts = button.toList();
	if (parts.size() < 2) {
		return std::nullopt;
	}
	bool isCode = false;
	const quint32 code = parts.at(0).toUInt(&isCode);
	if (!isCode || !parts.at(1).canConvert< QUuid >()) {
		return std::nullopt;
	}
	const QUuid device = parts.at(1).value< QUuid >();

	if (device == legacyKeyboard) {
		const quint16 scanCode = static_cast< quint16 >((code >> 8) & 0xFF7F);
		bool extended = (code & 0x8000) != 0;
		if (scanCode == 0x45) {
			// Num Lock and Pause share the scan code; the older form stored the flag the other way round.
			extended = !extended;
		}
		return QVariant::fromValue(InputKeyboard(extended, scanCode));
	}
	if (device == legacyMouse) {
		const quint32 number = code >> 8;
		if (number < 3 || number > 7) {
			return std::nullopt;
		}
		return QVariant::fromValue(static_cast< InputMouse >(number - 2));
	}
	if (device == legacyXinput) {
		return QVariant::fromValue(InputXinput(static_cast< quint8 >(code >> 24), static_cast< quint8 >(code & 0xFF)));
	}
	return std::nullopt;
}

} // namespace

QList< Shortcut > migrateLegacyShortcutButtons(const QList< Shortcut > &shortcuts) {
	QList< Shortcut > migrated;
	for (const Shortcut &original : shortcuts) {
		Shortcut shortcut = original;
		bool convertible = true;
		for (QVariant &button : shortcut.buttons) {
			if (!button.isValid()) {
				convertible = false;
				break;
			}
			if (isCurrentButton(button)) {
				continue;
			}
			const std::optional< QVariant > converted = convertLegacyButton(button);
			if (!converted) {
				convertible = false;
				break;
			}
			button = *converted;
		}
		if (convertible) {
			migrated.append(shortcut);
		}
	}
	return migrated;
}

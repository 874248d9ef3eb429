#include "product/ApplicationPalette.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtWidgets/QApplication>

namespace {

// The roles with a property, in the order of the properties; NoRole and PlaceholderText have none.
constexpr QPalette::ColorRole paletteRoles[] = {
    QPalette::WindowText,  QPalette::Button,        QPalette::Light,       QPalette::Midlight,        QPalette::Dark,
    QPalette::Mid,         QPalette::Text,          QPalette::BrightText,  QPalette::ButtonText,      QPalette::Base,
    QPalette::Window,      QPalette::Shadow,        QPalette::Highlight,   QPalette::HighlightedText, QPalette::Link,
    QPalette::LinkVisited, QPalette::AlternateBase, QPalette::ToolTipBase, QPalette::ToolTipText,
};
constexpr QPalette::ColorGroup paletteGroups[] = {QPalette::Active, QPalette::Disabled, QPalette::Inactive};

} // namespace

ApplicationPalette::ApplicationPalette(QWidget *parent) : QWidget(parent), m_base(QApplication::palette()) {
	setObjectName(QStringLiteral("ApplicationPalette"));
	// Polished now, under the style without a sheet, so that every later style change polishes it
	// again with the sheet in force and assigns the sheet's brushes.
	ensurePolished();
}

ApplicationPalette::~ApplicationPalette() = default;

QBrush ApplicationPalette::stored(QPalette::ColorRole role, QPalette::ColorGroup group) const {
	const std::optional< QBrush > &brush = m_brushes[role][group];
	return brush ? *brush : QBrush();
}

void ApplicationPalette::store(QPalette::ColorRole role, QPalette::ColorGroup group, const QBrush &brush) {
	m_brushes[role][group] = brush;
}

void ApplicationPalette::setAllGroups(QPalette::ColorRole role, const QBrush &brush) {
	for (QPalette::ColorGroup group : paletteGroups) {
		store(role, group, brush);
	}
}

QBrush ApplicationPalette::allGroups(const char *roleName) const {
	const QByteArray name(roleName);
	const QVariant active = property(name + "_active");
	const QVariant disabled = property(name + "_disabled");
	const QVariant inactive = property(name + "_inactive");
	if (active == disabled && active == inactive) {
		return active.canConvert< QBrush >() ? active.value< QBrush >() : QBrush();
	}
	return QBrush();
}

void ApplicationPalette::updateApplicationPalette() {
	qWarning("Updating application palette");
	QPalette palette = m_base;
	for (QPalette::ColorRole role : paletteRoles) {
		for (QPalette::ColorGroup group : paletteGroups) {
			if (const std::optional< QBrush > &brush = m_brushes[role][group]) {
				palette.setBrush(group, role, *brush);
			}
		}
	}
	QApplication::setPalette(palette);
	resetAllProperties();
}

void ApplicationPalette::resetAllProperties() {
	for (auto &groups : m_brushes) {
		for (std::optional< QBrush > &brush : groups) {
			brush.reset();
		}
	}
}

bool ApplicationPalette::event(QEvent *event) {
	const bool result = QWidget::event(event);
	if (event->type() == QEvent::StyleChange) {
		// After the style change has finished, when the new sheet's properties are in place.
		QTimer::singleShot(0, this, &ApplicationPalette::updateApplicationPalette);
	}
	return result;
}

#include "moc_ApplicationPalette.cpp"

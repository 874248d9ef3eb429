/*
 * In development builds, logShownMenus attaches a MenuLogger to each of the main window's menus
 * whenever an environment variable names a log file. Each time a menu receives its Show event, its
 * logger appends one compact JSON line listing the menu's entries. Each logger is a child of its
 * menu, so Qt deletes it together with the menu. Other builds compile only an empty function.
 */
#include "ui/main/MenuLog.h"

#include "ui/main/MainWindow.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidgetAction>

#include <utility>

namespace {

#ifdef DRENOT_DEVELOPMENT_BUILD
/// What an entry made of a widget shows: the accessible name of a control in it, else the text of
/// its label.
QString widgetText(const QWidget *widget) {
	if (!widget) {
		return QString();
	}
	// The widget itself comes first, so its own accessible name beats a child's, and every part's
	// accessible name is tried before any label text.
	QList< const QWidget * > inside{widget};
	for (const QWidget *child : widget->findChildren< QWidget * >()) {
		inside << child;
	}
	for (const QWidget *part : inside) {
		if (!part->accessibleName().isEmpty()) {
			return part->accessibleName();
		}
	}
	for (const QWidget *part : inside) {
		if (const auto *label = qobject_cast< const QLabel * >(part)) {
			return label->text();
		}
	}
	return QString();
}

/// Writes the menu it watches each time the menu is shown; aboutToShow has rebuilt it by then.
class MenuLogger final : public QObject {
public:
	MenuLogger(QMenu &menu, QString path) : QObject(&menu), m_menu(menu), m_path(std::move(path)) {
		menu.installEventFilter(this);
	}

	bool eventFilter(QObject *watched, QEvent *event) override {
		if (watched == &m_menu && event->type() == QEvent::Show) {
			write();
		}
		// Returning false lets the menu handle its Show event as usual; the logger only observes
		// it.
		return false;
	}

private:
	void write() const {
		QJsonArray entries;
		for (QAction *action : m_menu.actions()) {
			QString text = action->isSeparator() ? QStringLiteral("-")
			               : action->menu()      ? action->menu()->title()
			                                     : action->text();
			// The menu has placed the entry's widget on the entry by now.
			if (text.isEmpty() && qobject_cast< QWidgetAction * >(action)) {
				// The point at the centre of the entry can hit a nested child. Climbing to the
				// menu's direct child gives the whole entry widget, or null when nothing lies
				// there.
				QWidget *widget = m_menu.childAt(m_menu.actionGeometry(action).center());
				while (widget && widget->parentWidget() != &m_menu) {
					widget = widget->parentWidget();
				}
				text = widgetText(widget);
			}
			entries.append(QJsonObject{{QStringLiteral("text"), text},
			                           {QStringLiteral("enabled"), action->isEnabled()},
			                           {QStringLiteral("checked"), action->isChecked()}});
		}
		const QString name = m_menu.objectName().isEmpty() ? m_menu.title() : m_menu.objectName();
		const QJsonObject line{{QStringLiteral("menu"), name}, {QStringLiteral("entries"), entries}};
		QFile file(m_path);
		// The file is reopened in append mode on every show; when it cannot be opened, the line is
		// dropped.
		if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
			file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
		}
	}

	QMenu &m_menu;
	const QString m_path;
};
#endif

} // namespace

void logShownMenus(MainWindow &window) {
#ifdef DRENOT_DEVELOPMENT_BUILD
	const QString path = qEnvironmentVariable("DRENOT_TEST_MENU_LOG");
	if (path.isEmpty()) {
		return;
	}
	for (QMenu *menu : {window.qmServer, window.qmSelf, window.qmConfig, window.qmHelp, window.qmUser, window.qmChannel,
	                    window.qmListener}) {
		new MenuLogger(*menu, path);
	}
#else
	Q_UNUSED(window);
#endif
}

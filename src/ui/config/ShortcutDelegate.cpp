/*
 * Chooses and configures the editor of each shortcuts-tree cell by the type of the cell's value. A
 * factory built in the constructor maps each value type to a creator, which makes the editor
 * widget and names the user property the base delegate reads and writes. The delegate owns that
 * factory and detaches it before it is destroyed. createEditor adds one hook for the button
 * dialog, displayText turns every handled value type into text, and helpEvent answers tool-tip
 * requests for valid cells.
 */
#include "ui/config/ShortcutDelegate.h"

#include "model/Channel.h"
#include "settings/ChannelTarget.h"
#include "settings/ShortcutTarget.h"
#include "shortcuts/GlobalShortcut.h"
#include "ui/config/ShortcutEditors.h"
#include "ui/config/ShortcutTargetDialog.h"
#include "ui/widgets/GlobalShortcutButtons.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QHelpEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QItemEditorFactory>
#include <QtWidgets/QToolTip>

#include <functional>
#include <utility>

namespace {

/// Makes one editor class, named by its user property.
class EditorCreator : public QItemEditorCreatorBase {
public:
	EditorCreator(QByteArray property, std::function< QWidget *(QWidget *) > make)
	    : m_property(std::move(property)), m_make(std::move(make)) {}

	// Called for each editor the factory makes; the new widget belongs to the given parent.
	QWidget *createWidget(QWidget *parent) const override { return m_make(parent); }
	// The delegate moves the cell's value into the editor, and the committed value back out of it,
	// through the property of this name.
	QByteArray valuePropertyName() const override { return m_property; }

private:
	const QByteArray m_property;
	const std::function< QWidget *(QWidget *) > m_make;
};

// Creator for editor classes whose constructor takes only the parent; the factory takes ownership
// of the returned creator.
template < typename Editor > EditorCreator *creator(const char *property) {
	return new EditorCreator(property, [](QWidget *parent) { return new Editor(parent); });
}

// Translates in the ShortcutDelegate context, which holds the texts displayText shows.
QString delegateText(const char *text) {
	return QCoreApplication::translate("ShortcutDelegate", text);
}

} // namespace

ShortcutDelegate::ShortcutDelegate(ShortcutServices services, QObject *parent)
    : QStyledItemDelegate(parent), m_services(std::move(services)),
      m_factory(std::make_unique< QItemEditorFactory >()) {
	// Button lists, action indexes (stored unsigned) and toggle values (stored signed: -1, 0, 1)
	// each get their own editor.
	m_factory->registerEditor(QMetaType::QVariantList, creator< GlobalShortcutButtons >("buttons"));
	m_factory->registerEditor(QMetaType::UInt, creator< ShortcutActionWidget >("index"));
	m_factory->registerEditor(QMetaType::Int, creator< ShortcutToggleWidget >("index"));
	// Captured by value, so each target editor gets its own copy of the services and holds no
	// pointer back to this delegate.
	const ShortcutServices targetServices = m_services;
	m_factory->registerEditor(qMetaTypeId< ShortcutTarget >(),
	                          new EditorCreator("target", [targetServices](QWidget *parent) {
		                          return new ShortcutTargetWidget(targetServices, parent);
	                          }));
	m_factory->registerEditor(qMetaTypeId< ChannelTarget >(), creator< ChannelSelectWidget >("currentChannel"));
	m_factory->registerEditor(QMetaType::QString, creator< TextEditWidget >("currentString"));
	// An action without data: an empty editor, so nothing is read or written.
	m_factory->registerEditor(QMetaType::UnknownType,
	                          new EditorCreator(QByteArray(), [](QWidget *parent) { return new QWidget(parent); }));
	// The base delegate only points at the factory; m_factory keeps owning it.
	setItemEditorFactory(m_factory.get());
}

// Detaches the factory first, so the base delegate no longer points at it when m_factory deletes
// it after this body.
ShortcutDelegate::~ShortcutDelegate() {
	setItemEditorFactory(nullptr);
}

QWidget *ShortcutDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const {
	QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
	if (auto *buttons = qobject_cast< GlobalShortcutButtons * >(editor)) {
		// The dialog is a window of its own, which never loses the focus to the tree: without this
		// the cell would take the new buttons only when the user moved on to another cell.
		auto *self = const_cast< ShortcutDelegate * >(this);
		// The commit slot is invoked by name and queued, so it runs after the dialog's own
		// finished handling. The const_cast is needed because connect takes a non-const receiver.
		connect(buttons, &QDialog::finished, self, [self, buttons] {
			QMetaObject::invokeMethod(self, "_q_commitDataAndCloseEditor", Qt::QueuedConnection,
			                          Q_ARG(QWidget *, buttons));
		});
	}
	return editor;
}

QString ShortcutDelegate::displayText(const QVariant &value, const QLocale &locale) const {
	const int type = value.userType();
	// Custom types are compared before the switch, because their ids come from a call at run time
	// and cannot be case labels.
	if (type == qMetaTypeId< ShortcutTarget >()) {
		return ShortcutTargetWidget::describeTarget(value.value< ShortcutTarget >(), m_services);
	}
	if (type == qMetaTypeId< ChannelTarget >()) {
		// A channel the registry no longer holds shows as unknown.
		const Channel *channel = Channel::get(value.value< ChannelTarget >().channel);
		return channel ? channel->name : delegateText("< Unknown Channel >");
	}
	switch (type) {
	case QMetaType::Int: {
		const int toggle = value.toInt();
		// Any negative value reads Off and any positive one On; for example, 5 shows On.
		return delegateText(toggle < 0 ? "Off" : toggle == 0 ? "Toggle" : "On");
	}
	case QMetaType::UInt: {
		const GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
		// The stored unsigned index is cast back to int. With no engine, or with no action for
		// that index, the cell reads Unassigned.
		const GlobalShortcut *action = engine ? engine->shortcut(static_cast< int >(value.toUInt())) : nullptr;
		return action ? action->name() : delegateText("Unassigned");
	}
	case QMetaType::QVariantList: {
		const QList< QVariant > buttons = value.toList();
		if (buttons.isEmpty()) {
			return delegateText("No buttons assigned");
		}
		GlobalShortcutEngine *engine = GlobalShortcutEngine::engine;
		QStringList parts;
		for (const QVariant &button : buttons) {
			const ButtonInfo info = engine ? engine->buttonInfo(button) : ButtonInfo();
			// Each button is quoted as device prefix plus name; two buttons give two quoted
			// entries joined by one space.
			parts << QStringLiteral("'%1%2'").arg(info.devicePrefix, info.name);
		}
		return parts.join(QLatin1Char(' '));
	}
	default:
		break;
	}
	// Types not handled above fall back to the base text, with one warning per type for the
	// delegate's lifetime.
	if (!m_reportedTypes.contains(type)) {
		m_reportedTypes.insert(type);
		qWarning("ShortcutDelegate::displayText(): Unknown type %d", type);
	}
	return QStyledItemDelegate::displayText(value, locale);
}

bool ShortcutDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &,
                                 const QModelIndex &index) {
	// Only tool-tip requests over a valid cell are answered; anything else returns false.
	if (!event || event->type() != QEvent::ToolTip || !index.isValid()) {
		return false;
	}
	// Every valid cell shows the same tip.
	QToolTip::showText(event->globalPos(), tr("Press to show button combination"), view);
	return true;
}

#include "moc_ShortcutDelegate.cpp"

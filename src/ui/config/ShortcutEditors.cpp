/*
 * Builds the cell editors of the shortcuts tree, each a combo box or line edit that exposes one
 * value through the property the delegate reads and writes. The action chooser sorts its entries
 * through a proxy model and sizes itself to the longest action name. The toggle and channel
 * choosers store their values as item data and find entries by that data. The text editor wraps a
 * line edit. Space on the action chooser opens its list, and Space on the text editor focuses the
 * line.
 */
#include "ui/config/ShortcutEditors.h"

#include "model/Channel.h"
#include "shortcuts/GlobalShortcut.h"
#include "ui/widgets/EventObservers.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

namespace {

/// Sorts a combo box's entries by their texts, by character code.
void sortEntries(QComboBox *combo) {
	combo->model()->sort(0, Qt::AscendingOrder);
}

} // namespace

ShortcutActionWidget::ShortcutActionWidget(QWidget *parent) : QWidget(parent) {
	m_combo = new PVComboBox(nullptr);
	// -1 marks the unassigned entry. index() turns it into 4294967295, and setIndex casts that
	// back to -1 to find the entry again.
	m_combo->addItem(tr("Unassigned"), -1);
	m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);

	const QFontMetrics metrics(m_combo->font());
	int width = m_combo->minimumWidth();
	if (GlobalShortcutEngine *engine = GlobalShortcutEngine::engine) {
		for (const GlobalShortcut *action : engine->shortcuts()) {
			m_combo->addItem(action->name(), action->index());
			const int entry = m_combo->count() - 1;
			if (!action->qsToolTip.isEmpty()) {
				m_combo->setItemData(entry, action->qsToolTip, Qt::ToolTipRole);
			}
			if (!action->qsWhatsThis.isEmpty()) {
				m_combo->setItemData(entry, action->qsWhatsThis, Qt::WhatsThisRole);
			}
			// The widest action name sets the minimum width of both the widget and the popup list.
			width = std::max(width, metrics.horizontalAdvance(action->name()));
		}
	}

	// The entries are sorted through a proxy that owns the combo's own model.
	auto *proxy = new QSortFilterProxyModel(this);
	QAbstractItemModel *entries = m_combo->model();
	// The proxy is owned by this widget, and it takes over ownership of the entry model before the
	// combo switches to the proxy.
	entries->setParent(proxy);
	proxy->setSourceModel(entries);
	proxy->setSortCaseSensitivity(Qt::CaseSensitive);
	// Sorted by character code and case, not by the user's locale.
	proxy->setSortLocaleAware(false);
	m_combo->setModel(proxy);
	proxy->sort(0, Qt::AscendingOrder);

	m_combo->setFocusPolicy(Qt::NoFocus);
	setMinimumWidth(width);
	m_combo->view()->setMinimumWidth(width);
	m_combo->adjustSize();
	m_combo->setParent(this);
	adjustSize();

	auto *space = new KeyEventObserver(this, QEvent::KeyPress, true, {Qt::Key_Space});
	installEventFilter(space);
	connect(space, &KeyEventObserver::keyEventObserved, m_combo, &QComboBox::showPopup);

	if (parent) {
		// When the editor sits in a QTreeWidget (its parent's parent), the first column is widened
		// to fit.
		if (auto *tree = qobject_cast< QTreeWidget * >(parent->parentWidget())) {
			tree->resizeColumnToContents(0);
		}
	}
}

unsigned int ShortcutActionWidget::index() const {
	// With no entry chosen, currentData is invalid and reads as 0.
	return static_cast< unsigned int >(m_combo->currentData().toInt());
}

void ShortcutActionWidget::setIndex(unsigned int index) {
	// An index that no entry holds makes findData return -1, which leaves no entry chosen.
	m_combo->setCurrentIndex(m_combo->findData(static_cast< int >(index)));
}

ShortcutToggleWidget::ShortcutToggleWidget(QWidget *parent) : PVComboBox(parent) {
	addItem(tr("Off"), -1);
	addItem(tr("Toggle"), 0);
	addItem(tr("On"), 1);
}

int ShortcutToggleWidget::index() const {
	return currentData().toInt();
}

void ShortcutToggleWidget::setIndex(int index) {
	// A value other than -1, 0 or 1 leaves no entry chosen, and index() then reads 0, which is
	// Toggle.
	setCurrentIndex(findData(index));
}

ChannelSelectWidget::ChannelSelectWidget(QWidget *parent) : PVComboBox(parent) {
	// Every channel the registry holds, also one that is not (yet) hung into the tree.
	for (const Channel *channel : Channel::all()) {
		// Ids are stored as unsigned int, and setCurrentChannel searches with the same type.
		addItem(channel->name, static_cast< unsigned int >(channel->id));
	}
	sortEntries(this);
}

ChannelTarget ChannelSelectWidget::currentChannel() const {
	// When no entry is chosen, for example because the given channel is not listed, the given
	// target is returned unchanged.
	if (currentIndex() < 0) {
		return m_given;
	}
	return ChannelTarget(static_cast< int >(currentData().toUInt()));
}

void ChannelSelectWidget::setCurrentChannel(const ChannelTarget &target) {
	m_given = target;
	setCurrentIndex(findData(static_cast< unsigned int >(target.channel)));
}

TextEditWidget::TextEditWidget(QWidget *parent) : QWidget(parent) {
	m_line = new QLineEdit(this);
	// The line takes focus only by click; the Space handler below is the keyboard way in.
	m_line->setFocusPolicy(Qt::ClickFocus);
	auto *layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addWidget(m_line);

	auto *space = new KeyEventObserver(this, QEvent::KeyPress, true, {Qt::Key_Space});
	installEventFilter(space);
	connect(space, &KeyEventObserver::keyEventObserved, m_line, [this] { m_line->setFocus(Qt::MouseFocusReason); });
}

QString TextEditWidget::currentString() const {
	return m_line->text();
}

void TextEditWidget::setCurrentString(const QString &text) {
	m_line->setText(text);
}

#include "moc_ShortcutEditors.cpp"

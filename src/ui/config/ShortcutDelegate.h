#ifndef DRENOT_UI_CONFIG_SHORTCUTDELEGATE_H_
#define DRENOT_UI_CONFIG_SHORTCUTDELEGATE_H_

#include "ui/config/ShortcutServices.h"

#include <QtCore/QSet>
#include <QtWidgets/QStyledItemDelegate>

#include <memory>

class QItemEditorFactory;

/// The item delegate of the shortcuts tree: picks each cell's editor by the type of its value
/// (button list, action index, toggle value, whisper target, channel, text, or none), shows every
/// value as text and answers tool-tip requests. GUI thread only.
class ShortcutDelegate : public QStyledItemDelegate {
	Q_OBJECT
	Q_DISABLE_COPY(ShortcutDelegate)
public:
	ShortcutDelegate(ShortcutServices services, QObject *parent = nullptr);
	~ShortcutDelegate() override;

	QString displayText(const QVariant &value, const QLocale &locale) const override;
	bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
	               const QModelIndex &index) override;
	/// The base class's editor; the button dialog hands its result to the cell as soon as it closes.
	QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
	const ShortcutServices m_services;
	std::unique_ptr< QItemEditorFactory > m_factory;
	/// Value types already reported as unknown; each is reported once, not on every paint.
	mutable QSet< int > m_reportedTypes;
};

#endif

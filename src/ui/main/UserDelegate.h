#ifndef DRENOT_UI_MAIN_USERDELEGATE_H_
#define DRENOT_UI_MAIN_USERDELEGATE_H_

#include <QtWidgets/QStyledItemDelegate>

/// Paints a row of the user tree: its icon and elided name, and right-aligned beside them the row's
/// flag icons (column 1's list). Help events over the flag icons show column 1's tooltip and
/// "What's This" text.
///
/// GUI thread only.
class UserDelegate : public QStyledItemDelegate {
	Q_OBJECT
	Q_DISABLE_COPY(UserDelegate)

public:
	explicit UserDelegate(QObject *parent = nullptr);

	void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

	/// The width reserved per flag icon, the padding around an icon and the icon's edge length.
	int iconTotalDimension = 16;
	int iconIconPadding = 1;
	int iconIconDimension = 14;

	/// The row's flag icons, in order: the display value of the row's column-1 index.
	static QList< QIcon > flagIcons(const QModelIndex &index);

public slots:
	bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
	               const QModelIndex &index) override;
};

#endif

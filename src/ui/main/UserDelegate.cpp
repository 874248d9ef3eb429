/*
 * Paints each user-tree row through the widget's style and puts the row's flag icons in a strip at
 * its right edge. First the model's background goes down, then the style's panel, the row icon and
 * the elided text, all inside a rectangle shortened by the strip, and last the flag icons in
 * fixed-width cells. The cell sizes come from the public fields, which the view sets from its
 * font. Help events that land in the strip are passed on for the row's column-1 index, so its
 * tooltip is the one shown.
 */
#include "ui/main/UserDelegate.h"

#include "model/UserModel.h"
#include "ui/main/UserView.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include <algorithm>

namespace {

// The same row's column-1 index; an index already in column 1 is returned as it is.
QModelIndex flagIndex(const QModelIndex &index) {
	return index.column() == 1 ? index : index.sibling(index.row(), 1);
}

/// Whether the style, or anything below it in its object tree, is the Windows Vista style, which
/// paints selected rows light so that their text must keep the normal colour.
bool isVistaStyle(const QStyle *style) {
	if (!style) {
		return false;
	}
	// Checked by class name, then among the style's child objects, so a style that holds the Vista
	// style as a child also counts.
	if (qstrcmp(style->metaObject()->className(), "QWindowsVistaStyle") == 0) {
		return true;
	}
	const QList< QObject * > below = style->findChildren< QObject * >();
	return std::any_of(below.cbegin(), below.cend(), [](const QObject *object) {
		return qstrcmp(object->metaObject()->className(), "QWindowsVistaStyle") == 0;
	});
}

} // namespace

UserDelegate::UserDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QList< QIcon > UserDelegate::flagIcons(const QModelIndex &index) {
	QList< QIcon > icons;
	if (!index.isValid()) {
		return icons;
	}
	// A display value that is not a list gives no icons; entries that are not icons give null
	// icons.
	for (const QVariant &entry : flagIndex(index).data().toList()) {
		icons << qvariant_cast< QIcon >(entry);
	}
	return icons;
}

void UserDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
	const QList< QIcon > flags = flagIcons(index);
	const int n = flags.size();
	const int total = iconTotalDimension;

	// Painted before the style's panel so that the model's colour lies under any selection
	// highlight; a brush or a plain colour is accepted.
	const QVariant background = index.data(Qt::BackgroundRole);
	if (background.isValid()) {
		const QBrush brush = background.canConvert< QBrush >() ? qvariant_cast< QBrush >(background)
		                                                       : QBrush(qvariant_cast< QColor >(background));
		painter->fillRect(option.rect, brush);
	}

	// Saved here and restored at the end so the font and other changes made below do not carry
	// over to the next row painted.
	painter->save();
	QStyleOptionViewItem copy = option;
	initStyleOption(&copy, index);

	const auto *view = qobject_cast< const UserView * >(option.widget);
	const auto *model = qobject_cast< const UserModel * >(index.model());
	// A row without a user is taken as a channel row. A pixel-sized font reports no point size and
	// is left unscaled. The metrics are rebuilt so elision measures the scaled font.
	if (view && model && !model->getUser(index)) {
		if (view->channelColor().isValid()) {
			copy.palette.setColor(QPalette::Text, view->channelColor());
		}
		if (view->channelFontScale() != 1.0 && copy.font.pointSizeF() > 0) {
			copy.font.setPointSizeF(copy.font.pointSizeF() * view->channelFontScale());
			copy.fontMetrics = QFontMetrics(copy.font);
		}
	}

	QStyle *style = option.widget ? option.widget->style() : QApplication::style();
	QPalette::ColorRole textRole = (copy.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
	if (isVistaStyle(style)) {
		textRole = QPalette::Text;
	}

	style->drawPrimitive(QStyle::PE_PanelItemViewItem, &copy, painter, option.widget);

	// Keeps the icon and text out of the flag strip: with 3 flags of width 16, 48 pixels come off
	// the right.
	copy.rect.setRight(copy.rect.right() - n * total);

	const QRect iconRect = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &copy, option.widget);
	copy.icon.paint(painter, iconRect, copy.decorationAlignment, QIcon::Normal, QIcon::On);

	const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &copy, option.widget);
	const QString text = copy.fontMetrics.elidedText(copy.text, copy.textElideMode, textRect.width());
	painter->setFont(copy.font);
	style->drawItemText(painter, textRect, static_cast< int >(copy.displayAlignment), copy.palette, true, text,
	                    textRole);

	// Centres the cells vertically: a row 20 high with cells of 16 starts icons at top + 1 + 2; a
	// row lower than a cell gets no negative offset.
	const int top = option.rect.top() + iconIconPadding + std::max(0, (option.rect.height() - total) / 2);
	for (int i = 0; i < n; ++i) {
		// Cell i starts at right - n*total + padding + i*total; with right 200, 3 flags, total 16,
		// padding 1: 153, 169, 185, each 14 wide.
		const QRect square(option.rect.right() - n * total + iconIconPadding + i * total, top, iconIconDimension,
		                   iconIconDimension);
		const QRect placed = QStyle::alignedRect(option.direction, option.decorationAlignment,
		                                         QSize(iconIconDimension, iconIconDimension), square);
		flags.at(i).paint(painter, placed, option.decorationAlignment, QIcon::Normal, QIcon::On);
	}

	painter->restore();
}

bool UserDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index) {
	if (index.isValid()) {
		const QModelIndex flags = flagIndex(index);
		const int n = flagIcons(index).size();
		// Uses the same strip as paint: with right edge 200 and 2 flags of 16, x from 168 on
		// counts as the strip.
		if (event->pos().x() >= option.rect.right() - n * iconTotalDimension) {
			return QStyledItemDelegate::helpEvent(event, view, option, flags);
		}
	}
	return QStyledItemDelegate::helpEvent(event, view, option, index);
}

#include "moc_UserDelegate.cpp"

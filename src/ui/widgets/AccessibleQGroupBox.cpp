/*
 * Builds the accessible description of a tab-reachable group box from the visible labels it holds,
 * so a screen reader can speak the box's contents in one pass. How the labels are read depends on
 * the box's layout: a grid cell by cell, optionally with row and column headers, a form row by row
 * as label and value, and any other layout through the direct child labels. Every entry ends with
 * ", ". The text is computed in the constructor and on each call to updateAccessibleText, so
 * changed labels are not reflected until the owner calls it again.
 */
#include "ui/widgets/AccessibleQGroupBox.h"

#include "ui/widgets/Accessibility.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

namespace {

// Yields null for an empty cell, a non-label widget or a label hidden relative to its parent.
// isVisibleTo ignores whether the box itself is shown, so a box not yet on screen still gets its
// text.
const QLabel *visibleLabel(QLayoutItem *item) {
	if (!item || !item->widget()) {
		return nullptr;
	}
	const auto *label = qobject_cast< const QLabel * >(item->widget());
	return label && label->isVisibleTo(label->parentWidget()) ? label : nullptr;
}

// Yields a null string for a missing or hidden label, so the cell adds nothing but its separator.
// Text that is only whitespace once tags are removed reads as the translated "empty".
QString gridCellText(const QGridLayout *grid, int row, int column) {
	const QLabel *label = visibleLabel(grid->itemAtPosition(row, column));
	if (!label) {
		return QString();
	}
	const QString text = Accessibility::removeHTMLTags(label->text());
	return text.trimmed().isEmpty() ? QObject::tr("empty") : text;
}

QString gridText(const QGridLayout *grid) {
	// An empty top-left cell marks row 0 and column 0 as headers. For example, with headers, cell
	// (2,3) reads as the header of row 2, a space, the header of column 3, ", ", then the cell's
	// own text. Without headers the cells are read in row order from (0,0).
	const bool headers = grid->itemAtPosition(0, 0) == nullptr;
	const int first = headers ? 1 : 0;
	QString text;
	for (int row = first; row < grid->rowCount(); ++row) {
		for (int column = first; column < grid->columnCount(); ++column) {
			if (headers) {
				text += gridCellText(grid, row, 0) + QLatin1Char(' ') + gridCellText(grid, 0, column) +
				        QStringLiteral(", ") + gridCellText(grid, row, column);
			} else {
				text += gridCellText(grid, row, column);
			}
			text += QStringLiteral(", ");
		}
	}
	return text;
}

QString formText(const QFormLayout *form) {
	QString text;
	for (int row = 0; row < form->rowCount(); ++row) {
		// A label spanning both columns is read on its own, like a section heading, and the row
		// ends there.
		if (const QLabel *spanning = visibleLabel(form->itemAt(row, QFormLayout::SpanningRole))) {
			text += Accessibility::removeHTMLTags(spanning->text()) + QStringLiteral(", ");
			continue;
		}
		if (const QLabel *label = visibleLabel(form->itemAt(row, QFormLayout::LabelRole))) {
			text += Accessibility::removeHTMLTags(label->text());
		}
		// A row with only a label, only a field or neither still ends with ", ".
		if (const QLabel *field = visibleLabel(form->itemAt(row, QFormLayout::FieldRole))) {
			const QString value = Accessibility::removeHTMLTags(field->text());
			text += QLatin1Char(' ') + (value.trimmed().isEmpty() ? QStringLiteral("empty") : value);
		}
		text += QStringLiteral(", ");
	}
	return text;
}

} // namespace

AccessibleQGroupBox::AccessibleQGroupBox(QWidget *parent) : QGroupBox(parent) {
	// TabFocus lets keyboard users stop on the box itself, where the description is read out.
	setFocusPolicy(Qt::TabFocus);
	updateAccessibleText();
}

void AccessibleQGroupBox::updateAccessibleText() {
	QString text;
	if (const auto *grid = qobject_cast< QGridLayout * >(layout())) {
		text = gridText(grid);
	} else if (const auto *form = qobject_cast< QFormLayout * >(layout())) {
		text = formText(form);
	} else {
		// At construction no layout is set yet, so the first description always comes from this
		// branch. Labels are taken in child order with their raw text, tags included.
		for (const QLabel *label : findChildren< QLabel * >(QString(), Qt::FindDirectChildrenOnly)) {
			if (label->isVisibleTo(this)) {
				text += label->text() + QStringLiteral(", ");
			}
		}
	}
	setAccessibleDescription(text);
}

#include "moc_AccessibleQGroupBox.cpp"

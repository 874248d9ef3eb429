#ifndef DRENOT_TESTS_SUPPORT_WIDGETINPUT_H_
#define DRENOT_TESTS_SUPPORT_WIDGETINPUT_H_

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

/// Input as a person gives it. A click lands on a check box's indicator (the rest of a stretched
/// box is no click target) and in the middle of any other button.
inline void clickLikeAPerson(QAbstractButton *button) {
	QPoint where = button->rect().center();
	if (auto *check = qobject_cast< QCheckBox * >(button)) {
		QStyleOptionButton option;
		option.initFrom(check);
		where = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check).center();
	}
	QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, where);
}

/// Clicks into the editable combo box's field (which takes the focus), types over whatever it
/// holds, then presses Return.
inline void typeAndReturn(QComboBox *combo, const QString &text) {
	QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
	combo->lineEdit()->selectAll();
	QTest::keyClicks(combo, text);
	QTest::keyClick(combo, Qt::Key_Return);
}

/// The texts of the list's rows, top to bottom.
inline QStringList rowTexts(const QListWidget *list) {
	QStringList texts;
	for (int i = 0; i < list->count(); ++i) {
		texts << list->item(i)->text();
	}
	return texts;
}

#endif

/*
 * Builds the search window's widgets in code and sets their texts. setupUi creates the layout and
 * each child with its object name, then calls retranslateUi. retranslateUi only sets visible and
 * accessible texts, so it can be run again to refresh them. The search window reaches the widgets
 * through the members filled here, which stay null until setupUi has run.
 */
#include "ui/log/SearchDialogForm.h"

#include "ui/log/SearchDialog.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

// The outer grid has three rows: the field and the options button side by side, then the option
// box, then the result tree, each of the last two spanning both columns.
void Ui::SearchDialog::setupUi(QWidget *window) {
	window->setObjectName(QStringLiteral("SearchDialog"));
	window->resize(421, 283);

	gridLayout = new QGridLayout(window);
	gridLayout->setObjectName(QStringLiteral("gridLayout"));

	searchField = new QLineEdit(window);
	// The search window's slots are named after these object names (on_searchField_textChanged,
	// on_toggleOptions_clicked and so on), so renaming a widget breaks the pairing with its slot.
	searchField->setObjectName(QStringLiteral("searchField"));
	gridLayout->addWidget(searchField, 0, 0);

	toggleOptions = new QPushButton(window);
	toggleOptions->setObjectName(QStringLiteral("toggleOptions"));
	toggleOptions->setIcon(QIcon(QStringLiteral("skin:config_basic.png")));
	gridLayout->addWidget(toggleOptions, 0, 1);

	searchOptionBox = new QWidget(window);
	searchOptionBox->setObjectName(QStringLiteral("searchOptionBox"));
	// The option box has its own grid, with the two check-box rows in rows 1 and 3; the spacer in
	// column 3 takes the spare width, so the boxes stay at the left.
	gridLayout_2 = new QGridLayout(searchOptionBox);
	gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
	searchForLabel = new QLabel(searchOptionBox);
	searchForLabel->setObjectName(QStringLiteral("searchForLabel"));
	gridLayout_2->addWidget(searchForLabel, 1, 0);
	userOption = new QCheckBox(searchOptionBox);
	userOption->setObjectName(QStringLiteral("userOption"));
	gridLayout_2->addWidget(userOption, 1, 1);
	channelOption = new QCheckBox(searchOptionBox);
	channelOption->setObjectName(QStringLiteral("channelOption"));
	gridLayout_2->addWidget(channelOption, 1, 2);
	searchOptionsLabel = new QLabel(searchOptionBox);
	searchOptionsLabel->setObjectName(QStringLiteral("searchOptionsLabel"));
	gridLayout_2->addWidget(searchOptionsLabel, 3, 0);
	caseSensitiveOption = new QCheckBox(searchOptionBox);
	caseSensitiveOption->setObjectName(QStringLiteral("caseSensitiveOption"));
	gridLayout_2->addWidget(caseSensitiveOption, 3, 1);
	regexOption = new QCheckBox(searchOptionBox);
	regexOption->setObjectName(QStringLiteral("regexOption"));
	gridLayout_2->addWidget(regexOption, 3, 2);
	horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
	gridLayout_2->addItem(horizontalSpacer, 3, 3);
	gridLayout->addWidget(searchOptionBox, 1, 0, 1, 2);

	// The tree is the subclass that re-lays out rows when the width changes and moves Up and Down
	// onto column 1. It gets two columns because each result's text lives in column 1.
	searchResultTree = new Search::SearchDialogTree(window);
	searchResultTree->setObjectName(QStringLiteral("searchResultTree"));
	searchResultTree->setColumnCount(2);
	gridLayout->addWidget(searchResultTree, 2, 0, 1, 2);

	QWidget::setTabOrder(searchField, toggleOptions);
	QWidget::setTabOrder(toggleOptions, searchResultTree);

	retranslateUi(window);
}

void Ui::SearchDialog::retranslateUi(QWidget *window) {
	window->setWindowTitle(QCoreApplication::translate("SearchDialog", "Search"));
	searchField->setPlaceholderText(QCoreApplication::translate("SearchDialog", "Enter search String..."));
	searchField->setAccessibleName(QCoreApplication::translate("SearchDialog", "Search string"));
	toggleOptions->setAccessibleName(QCoreApplication::translate("SearchDialog", "Options"));
	searchForLabel->setText(QCoreApplication::translate("SearchDialog", "Search for:"));
	userOption->setToolTip(QCoreApplication::translate("SearchDialog", "Whether to search for users"));
	// The ampersand makes the following letter the check box's keyboard mnemonic.
	userOption->setText(QCoreApplication::translate("SearchDialog", "&Users"));
	channelOption->setToolTip(QCoreApplication::translate("SearchDialog", "Whether to search for channels"));
	channelOption->setText(QCoreApplication::translate("SearchDialog", "&Channels"));
	searchOptionsLabel->setText(QCoreApplication::translate("SearchDialog", "Options:"));
	caseSensitiveOption->setToolTip(
	    QCoreApplication::translate("SearchDialog", "Whether the search should be performed case-sensitively"));
	caseSensitiveOption->setText(QCoreApplication::translate("SearchDialog", "Case-&sensitive"));
	regexOption->setToolTip(QCoreApplication::translate(
	    "SearchDialog", "Whether the search string should be interpreted as a regular expression"));
	regexOption->setText(QCoreApplication::translate("SearchDialog", "&RegEx"));
	searchResultTree->setAccessibleName(QCoreApplication::translate("SearchDialog", "Search results"));
	searchResultTree->setAccessibleDescription(
	    QCoreApplication::translate("SearchDialog", "Use up and down keys to navigate through the search results."));
	// Both header labels are empty, so the header shows no titles.
	searchResultTree->setHeaderLabels({QString(), QString()});
}

#ifndef DRENOT_UI_LOG_SEARCHDIALOGFORM_H_
#define DRENOT_UI_LOG_SEARCHDIALOGFORM_H_

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QWidget;

namespace Search {
class SearchDialogTree;
}

namespace Ui {

/// The search window's form: the search field with the options button, the option box and the
/// result tree.
class SearchDialog {
public:
	QGridLayout *gridLayout = nullptr;
	QLineEdit *searchField = nullptr;
	QPushButton *toggleOptions = nullptr;
	QWidget *searchOptionBox = nullptr;
	QGridLayout *gridLayout_2 = nullptr;
	QLabel *searchForLabel = nullptr;
	QCheckBox *userOption = nullptr;
	QCheckBox *channelOption = nullptr;
	QLabel *searchOptionsLabel = nullptr;
	QCheckBox *caseSensitiveOption = nullptr;
	QCheckBox *regexOption = nullptr;
	QSpacerItem *horizontalSpacer = nullptr;
	Search::SearchDialogTree *searchResultTree = nullptr;

	/// Builds the form into window and sets its texts.
	void setupUi(QWidget *window);
	void retranslateUi(QWidget *window);
};

} // namespace Ui

#endif

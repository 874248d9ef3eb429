#ifndef DRENOT_UI_WIDGETS_PVCOMBOBOX_H_
#define DRENOT_UI_WIDGETS_PVCOMBOBOX_H_

#include <QtWidgets/QComboBox>

/// A combo box whose pop-up shows every item text whole.
class PVComboBox : public QComboBox {
	Q_OBJECT
	Q_DISABLE_COPY(PVComboBox)

public:
	explicit PVComboBox(QWidget *parent = nullptr);
};

#endif

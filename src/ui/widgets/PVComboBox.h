#ifndef DRENOT_UI_WIDGETS_PVCOMBOBOX_H_
#define DRENOT_UI_WIDGETS_PVCOMBOBOX_H_

#include <QtWidgets/QComboBox>

/// The program's combo box; behaves as a combo box for items, the current index, the selection
/// and the accessible name.
class PVComboBox : public QComboBox {
	Q_OBJECT
	Q_DISABLE_COPY(PVComboBox)
public:
	explicit PVComboBox(QWidget *parent = nullptr);
};

#endif

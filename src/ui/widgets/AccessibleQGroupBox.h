#ifndef DRENOT_UI_WIDGETS_ACCESSIBLEQGROUPBOX_H_
#define DRENOT_UI_WIDGETS_ACCESSIBLEQGROUPBOX_H_

#include <QtWidgets/QGroupBox>

/// A group box that keyboard users can reach and whose accessible description reads its labels.
class AccessibleQGroupBox : public QGroupBox {
	Q_OBJECT
	Q_DISABLE_COPY(AccessibleQGroupBox)

public:
	explicit AccessibleQGroupBox(QWidget *parent = nullptr);

	/// Rebuilds the description from the labels in the box's layout; call again after changing them.
	void updateAccessibleText();
};

#endif

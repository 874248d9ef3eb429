/*
 * Small constructors for form controls. Each makes its widget as a child of parent, so the parent
 * owns and deletes it, sets the object name from the C string, and applies the given texts.
 */
#ifndef DRENOT_UI_AUDIO_AUDIOFORMWIDGETS_H_
#define DRENOT_UI_AUDIO_AUDIOFORMWIDGETS_H_

#include "ui/widgets/PVComboBox.h"
#include "ui/widgets/SemanticSlider.h"

#include <QtCore/QString>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

/// The named controls the audio pages build their forms from; each is a child of parent with the
/// object name tests and style sheets find it by.
namespace AudioFormWidgets {

inline QLabel *label(QWidget *parent, const char *objectName, const QString &text) {
	auto *made = new QLabel(text, parent);
	// QLatin1String reads the name as Latin-1, so object names are kept to plain ASCII.
	made->setObjectName(QLatin1String(objectName));
	return made;
}

inline PVComboBox *combo(QWidget *parent, const char *objectName, const QString &toolTip, const QString &accessible) {
	auto *made = new PVComboBox(parent);
	made->setObjectName(QLatin1String(objectName));
	made->setToolTip(toolTip);
	made->setAccessibleName(accessible);
	return made;
}

// Always horizontal. single and page are the arrow-key and page-key steps; the default tooltip and
// accessible name are empty strings.
inline SemanticSlider *slider(QWidget *parent, const char *objectName, int minimum, int maximum, int single, int page,
                              const QString &toolTip = QString(), const QString &accessible = QString()) {
	auto *made = new SemanticSlider(parent);
	made->setObjectName(QLatin1String(objectName));
	made->setOrientation(Qt::Horizontal);
	made->setRange(minimum, maximum);
	made->setSingleStep(single);
	made->setPageStep(page);
	made->setToolTip(toolTip);
	made->setAccessibleName(accessible);
	return made;
}

inline QCheckBox *check(QWidget *parent, const char *objectName, const QString &text,
                        const QString &toolTip = QString()) {
	auto *made = new QCheckBox(text, parent);
	made->setObjectName(QLatin1String(objectName));
	made->setToolTip(toolTip);
	return made;
}

} // namespace AudioFormWidgets

#endif

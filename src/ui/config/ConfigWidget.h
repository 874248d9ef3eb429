#ifndef DRENOT_UI_CONFIG_CONFIGWIDGET_H_
#define DRENOT_UI_CONFIG_CONFIGWIDGET_H_

#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

class QComboBox;
struct Settings;

/// Base of the settings pages. A page works on the settings dialog's copy of the settings: `load`
/// fills the widgets from a record, `save` writes them into the copy.
class ConfigWidget : public QWidget {
	Q_OBJECT
	Q_DISABLE_COPY(ConfigWidget)
public:
	explicit ConfigWidget(Settings &settings, QWidget *parent = nullptr);

	virtual QString title() const = 0;
	/// The fixed name of the page (not translated).
	virtual const QString &getName() const = 0;
	virtual QIcon icon() const;

public slots:
	virtual void accept() const;
	virtual void save() const = 0;
	virtual void load(const Settings &settings) = 0;

signals:
	void intSignal(int value);

protected:
	/// Selects index and runs the box's change handler even when the index did not change.
	void loadComboBox(QComboBox *box, int index);

	Settings &s;
};

#endif

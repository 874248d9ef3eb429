#ifndef DRENOT_UI_CONFIG_CONFIGWIDGET_H_
#define DRENOT_UI_CONFIG_CONFIGWIDGET_H_

#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

class QAbstractButton;
class QAbstractSlider;
class QComboBox;
struct Settings;

/// Base of the settings pages. Every page of one settings dialog edits the dialog's private copy of
/// the settings (`settings`):
/// - `load` sets the widgets from a record (the live settings, the copy or a default record);
/// - `save` writes every value the page owns from its widgets into the copy. Before the pages save,
///   the dialog refreshes the copy from the live settings, so `save` must write everything the page
///   owns, including values a handler put into the copy earlier;
/// - `accept` applies the page's part of the live settings (which the copy has just become) to the
///   running program.
/// GUI thread only.
class ConfigWidget : public QWidget {
	Q_OBJECT
	Q_DISABLE_COPY(ConfigWidget)
public:
	/// The page keeps the reference for its whole life.
	explicit ConfigWidget(Settings &settings);

	virtual QString title() const = 0;
	/// The fixed name of the page (not translated).
	virtual const QString &getName() const = 0;
	virtual QIcon icon() const = 0;

public slots:
	virtual void accept() const;
	virtual void save() const = 0;
	virtual void load(const Settings &settings) = 0;

signals:
	/// Carries the forced change of the load functions below.
	void intSignal(int value);

protected:
	// Set a control from a settings value so that its change handlers run in every case, also
	// when the value equals the control's current one. A check box's forced change carries 1 for
	// checked and 0 for unchecked (not Qt::Checked), which handlers testing for 2 ignore.
	void loadSlider(QAbstractSlider *slider, int value);
	void loadCheckBox(QAbstractButton *box, bool checked);
	void loadComboBox(QComboBox *box, int index);

	Settings &settings;
};

#endif

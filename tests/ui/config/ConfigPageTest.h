#ifndef DRENOT_TESTS_UI_CONFIG_CONFIGPAGETEST_H_
#define DRENOT_TESTS_UI_CONFIG_CONFIGPAGETEST_H_

#include "settings/GlobalState.h"
#include "support/LoggingStateTest.h"
#include "ui/config/ConfigDialog.h"
#include "ui/config/ConfigRegistrar.h"
#include "ui/config/ConfigWidget.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <functional>
#include <memory>
#include <vector>

/// One setting a page shows in one control: how a record holds it, as the value the control shows.
struct PageBinding {
	const char *key;
	const char *control;
	/// The value the control shows for the record (a bool for buttons, an int for combo boxes, spin
	/// boxes and sliders, a text for line edits).
	std::function< QVariant(const Settings &) > shown;
	/// Gives the record a value other than its default.
	std::function< void(Settings &) > change;
	/// For a setting shown by a part of the control (one row's check box of a list): what that part
	/// shows, and setting it. Left empty, the whole control is read and set.
	std::function< QVariant(QWidget *) > read = {};
	std::function< void(QWidget *, const QVariant &) > write = {};
};

/// The value a control shows, in the type PageBinding::shown uses.
inline QVariant controlValue(QWidget *control) {
	if (auto *button = qobject_cast< QAbstractButton * >(control)) {
		return button->isChecked();
	}
	if (auto *combo = qobject_cast< QComboBox * >(control)) {
		return combo->currentIndex();
	}
	if (auto *spin = qobject_cast< QSpinBox * >(control)) {
		return spin->value();
	}
	if (auto *slider = qobject_cast< QAbstractSlider * >(control)) {
		return slider->value();
	}
	if (auto *edit = qobject_cast< QLineEdit * >(control)) {
		return edit->text();
	}
	return QVariant();
}

/// Sets a control as a user would end up with it.
inline void setControlValue(QWidget *control, const QVariant &value) {
	if (auto *button = qobject_cast< QAbstractButton * >(control)) {
		// A radio button is cleared by checking another one of its group.
		if (value.toBool() || !button->autoExclusive()) {
			button->setChecked(value.toBool());
		}
	} else if (auto *combo = qobject_cast< QComboBox * >(control)) {
		combo->setCurrentIndex(value.toInt());
	} else if (auto *spin = qobject_cast< QSpinBox * >(control)) {
		spin->setValue(value.toInt());
	} else if (auto *slider = qobject_cast< QAbstractSlider * >(control)) {
		slider->setValue(value.toInt());
	} else if (auto *edit = qobject_cast< QLineEdit * >(control)) {
		edit->setText(value.toString());
	}
}

/// A global state with its log and a settings file in the temporary home, the virtual audio devices,
/// the in-memory credential store, and helpers to run a settings dialog over registered pages.
class ConfigPageTest : public LoggingStateTest {
protected:
	void SetUp() override {
		LoggingStateTest::SetUp();
		env.set("DRENOT_AUDIO_DEVICES", "virtual");
		env.set("DRENOT_TEST_CREDENTIAL_STORE", "memory");
		env.set("DRENOT_TEST_MESSAGEBOX", "ok");
		env.set("DRENOT_TEST_MESSAGEBOX_LOG", env.path(QStringLiteral("boxes.jsonl")).toUtf8());
		state->settings.settingsLocation = env.path(QStringLiteral("settings.json"));
	}
	void TearDown() override {
		dialog.reset();
		registrations.clear();
		LoggingStateTest::TearDown();
	}

	void registerPage(int priority, ConfigPageFactory factory) {
		registrations.push_back(std::make_unique< ConfigRegistrar >(priority, std::move(factory)));
	}

	ConfigDialog &openDialog() {
		dialog = std::make_unique< ConfigDialog >();
		dialog->show();
		return *dialog;
	}

	/// Selects the page in the dialog's category list as a user would.
	void selectPage(const QString &title) {
		QListWidget *list = dialog->findChild< QListWidget * >(QStringLiteral("qlwIcons"));
		const QList< QListWidgetItem * > items = list->findItems(title, Qt::MatchExactly);
		ASSERT_EQ(items.size(), 1) << qPrintable(title);
		list->setCurrentItem(items.first());
	}

	template < typename T = QWidget > T *control(const char *name) {
		T *found = dialog->findChild< T * >(QLatin1String(name));
		EXPECT_NE(found, nullptr) << name;
		return found;
	}

	QPushButton *dialogButton(QDialogButtonBox::StandardButton which) {
		return dialog->findChild< QDialogButtonBox * >(QStringLiteral("dialogButtonBox"))->button(which);
	}
	QPushButton *pageButton(QDialogButtonBox::StandardButton which) {
		return dialog->findChild< QDialogButtonBox * >(QStringLiteral("pageButtonBox"))->button(which);
	}
	void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

	QVariant shownValue(const PageBinding &binding) {
		QWidget *widget = control(binding.control);
		return binding.read ? binding.read(widget) : controlValue(widget);
	}
	void setShownValue(const PageBinding &binding, const QVariant &value) {
		QWidget *widget = control(binding.control);
		if (binding.write) {
			binding.write(widget, value);
		} else {
			setControlValue(widget, value);
		}
	}

	/// Runs every binding through the page of the given title: the controls show the live values, the
	/// defaults after Restore Defaults and the live values again after Reset; set by hand to the
	/// other record's values and applied, every value reaches the live settings.
	void checkBindings(const QString &title, const std::vector< PageBinding > &bindings) {
		Settings changed;
		for (const PageBinding &binding : bindings) {
			binding.change(changed);
			ASSERT_NE(binding.shown(changed), binding.shown(Settings())) << binding.key << " needs another value";
		}
		const Settings defaults;
		const Settings *const lives[] = {&changed, &defaults};
		for (const Settings *live : lives) {
			const Settings &other = live == &changed ? defaults : changed;
			state->settings = *live;
			openDialog();
			selectPage(title);
			for (const PageBinding &binding : bindings) {
				EXPECT_EQ(shownValue(binding), binding.shown(*live)) << "loaded " << binding.key;
			}
			click(pageButton(QDialogButtonBox::RestoreDefaults));
			for (const PageBinding &binding : bindings) {
				EXPECT_EQ(shownValue(binding), binding.shown(defaults)) << "restored " << binding.key;
			}
			click(pageButton(QDialogButtonBox::Reset));
			for (const PageBinding &binding : bindings) {
				EXPECT_EQ(shownValue(binding), binding.shown(*live)) << "reset " << binding.key;
			}
			for (const PageBinding &binding : bindings) {
				setShownValue(binding, binding.shown(other));
			}
			click(dialogButton(QDialogButtonBox::Apply));
			for (const PageBinding &binding : bindings) {
				EXPECT_EQ(binding.shown(state->settings), binding.shown(other)) << "applied " << binding.key;
			}
			dialog.reset();
		}
	}

	ConfigPageRegistrations registrations;
	std::unique_ptr< ConfigDialog > dialog;
};

#endif

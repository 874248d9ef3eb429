/*
 * Settings dialog that creates one page per registered factory, in ascending priority, and lists
 * them on the left. Every page gets a reference to the private settingsCopy but loads its fields
 * from the live settings. The page buttons reload the current page, or after confirmation every
 * page, from the live or the default settings. Apply stops audio, refreshes the copy from the live
 * settings, lets every page save into it, copies it back, accepts the pages, restarts audio and
 * emits settingsAccepted; OK does the same and also writes the settings to disk. A static
 * name-to-page table, guarded by a mutex, lets other code look up the pages of the dialog that
 * exists now.
 */
#include "ui/config/ConfigDialog.h"

#include "audio/Audio.h"
#include "branding/Branding.h"
#include "platform/MessageBox.h"
#include "settings/GlobalState.h"
#include "ui/config/ConfigRegistrar.h"
#include "ui/config/ConfigWidget.h"
#include "ui/widgets/FocusFilters.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <limits>

// Shared by every instance: the constructor and the destructor each clear it under this mutex.
std::mutex ConfigDialog::pagesByNameMutex;
QHash< QString, ConfigWidget * > ConfigDialog::pagesByName;

ConfigDialog::ConfigDialog(QWidget *parent) : QDialog(parent) {
	buildForm();
	{
		const std::lock_guard< std::mutex > locker(pagesByNameMutex);
		pagesByName.clear();
	}
	// The copy must be taken before any factory runs, since each page keeps a reference to it.
	settingsCopy = g_globalState->settings;

	// The map iterates in ascending priority. index counts only the pages created, so priorities
	// 1100, 1200 and 1300 become indexes 1, 2 and 3, and a null factory result uses no index.
	if (const QMap< int, ConfigPageFactory > *registry = ConfigRegistrar::registry()) {
		unsigned int index = 1;
		for (const ConfigPageFactory &factory : *registry) {
			ConfigWidget *page = factory(settingsCopy);
			if (!page) {
				continue;
			}
			{
				const std::lock_guard< std::mutex > locker(pagesByNameMutex);
				// A second page with the same name replaces the first in the lookup table.
				pagesByName.insert(page->getName(), page);
			}
			addPage(page, index++);
		}
	}
	// Must run before the sizing below, which reads the maximum width that updateListView sets on
	// the icon list.
	updateListView();

	int widestPage = 0;
	for (const ConfigWidget *page : qAsConst(pagesByIndex)) {
		widestPage = std::max(widestPage, page->minimumWidth());
	}
	// For example, a widest page of 700 and an icon list of 180 give max(900, 930) = 930. On a
	// 1366×728 screen this is capped to min(930, 1326) = 930 wide and min(648, 660) = 648 high.
	const int wanted = std::max(900, widestPage + qlwIcons->maximumWidth() + 50);
	const QScreen *shown = screen();
	const QRect available = shown ? shown->availableGeometry() : QRect(0, 0, 1366, 728);
	resize(std::min(wanted, available.width() - 40), std::min(available.height() - 80, 660));

	QPushButton *ok = dialogButtonBox->button(QDialogButtonBox::Ok);
	QPushButton *cancel = dialogButtonBox->button(QDialogButtonBox::Cancel);
	QPushButton *applyButton = dialogButtonBox->button(QDialogButtonBox::Apply);
	ok->setToolTip(tr("Accept changes"));
	ok->setWhatsThis(tr("This button will accept current settings and return to the application.<br />The settings "
	                    "will be stored to disk when you leave the application."));
	cancel->setToolTip(tr("Reject changes"));
	cancel->setWhatsThis(tr("This button will reject all changes and return to the application.<br />The settings "
	                        "will be reset to the previous positions."));
	applyButton->setToolTip(tr("Apply changes"));
	applyButton->setWhatsThis(tr("This button will immediately apply all changes."));

	// Kept as members because on_pageButtonBox_clicked tells the buttons apart by pointer.
	// "Defaults (All)" takes the ResetRole and reaches that slot's last branch.
	resetButton = pageButtonBox->addButton(QDialogButtonBox::Reset);
	resetButton->setToolTip(tr("Undo changes for current page"));
	resetButton->setWhatsThis(
	    tr("This button will revert any changes done on the current page to the most recent applied settings."));
	restoreButton = pageButtonBox->addButton(QDialogButtonBox::RestoreDefaults);
	restoreButton->setToolTip(tr("Restore defaults for current page"));
	restoreButton->setWhatsThis(
	    tr("This button will restore the defaults for the settings on the current page. Other pages will not be "
	       "changed.<br />To restore all settings to their defaults, you can press the \"Defaults (All)\" button."));
	restoreAllButton = pageButtonBox->addButton(tr("Defaults (All)"), QDialogButtonBox::ResetRole);
	restoreAllButton->setObjectName(QStringLiteral("restoreAllButton"));
	restoreAllButton->setToolTip(tr("Restore all defaults"));
	restoreAllButton->setWhatsThis(tr("This button will restore the defaults for all settings."));

	restoreAllButton->installEventFilter(new OverrideTabOrderFilter(restoreAllButton, applyButton));
	updateTabOrder();
	qlwIcons->setFocus();
}

ConfigDialog::~ConfigDialog() {
	{
		// The table is cleared under the lock before any page is deleted, so pageByName cannot
		// return a page that is being destroyed.
		const std::lock_guard< std::mutex > locker(pagesByNameMutex);
		pagesByName.clear();
	}
	// Deleting a scroll area deletes its page with it. This happens in the body, before the member
	// settingsCopy that the pages reference is destroyed.
	for (QWidget *container : qAsConst(pageContainers)) {
		delete container;
	}
}

void ConfigDialog::buildForm() {
	setObjectName(QStringLiteral("ConfigDialog"));
	setWindowTitle(Drenot::brand(tr("Palvor Configuration")));
	resize(709, 505);
	setSizeGripEnabled(true);

	qlwIcons = new QListWidget(this);
	qlwIcons->setObjectName(QStringLiteral("qlwIcons"));
	qlwIcons->setIconSize(QSize(24, 24));
	qlwIcons->setAccessibleName(tr("Configuration categories"));
	qlwIcons->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);

	qswPages = new QStackedWidget(this);
	qswPages->setObjectName(QStringLiteral("qswPages"));
	QSizePolicy pagesPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	pagesPolicy.setHorizontalStretch(1);
	qswPages->setSizePolicy(pagesPolicy);

	pageButtonBox = new QDialogButtonBox(Qt::Horizontal, this);
	pageButtonBox->setObjectName(QStringLiteral("pageButtonBox"));
	dialogButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
	                                       Qt::Horizontal, this);
	dialogButtonBox->setObjectName(QStringLiteral("dialogButtonBox"));

	auto *gridLayout = new QGridLayout(this);
	gridLayout->setObjectName(QStringLiteral("gridLayout"));
	gridLayout->addWidget(qlwIcons, 0, 0);
	gridLayout->addWidget(qswPages, 0, 1);
	auto *horizontalLayout = new QHBoxLayout();
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->addWidget(pageButtonBox);
	horizontalLayout->addStretch(1);
	horizontalLayout->addWidget(dialogButtonBox);
	gridLayout->addLayout(horizontalLayout, 1, 0, 1, 2);

	connect(dialogButtonBox, &QDialogButtonBox::accepted, this, &ConfigDialog::accept);
	connect(dialogButtonBox, &QDialogButtonBox::rejected, this, &ConfigDialog::reject);
	// Connects the three on_ slots by object name. OK and Cancel reach accept and reject through
	// the connections above; Apply reaches on_dialogButtonBox_clicked.
	QMetaObject::connectSlotsByName(this);
}

ConfigWidget *ConfigDialog::pageByName(const QString &name) {
	const std::lock_guard< std::mutex > locker(pagesByNameMutex);
	// The lock covers only the lookup; the returned pointer is valid only while this dialog's page
	// exists.
	return pagesByName.value(name);
}

void ConfigDialog::addPage(ConfigWidget *page, unsigned int index) {
	int screenWidth = std::numeric_limits< int >::max();
	int screenHeight = std::numeric_limits< int >::max();
	// Finds the smallest available width and height over all screens with a non-empty geometry;
	// with no such screen both stay at the int maximum.
	for (const QScreen *each : QGuiApplication::screens()) {
		const QRect available = each->availableGeometry();
		if (available.left() <= available.right() && available.top() <= available.bottom()) {
			screenWidth = std::min(screenWidth, available.width());
			screenHeight = std::min(screenHeight, available.height());
		}
	}

	page->ensurePolished();
	const QSize minimum = page->minimumSizeHint();
	page->resize(minimum);
	page->setMinimumSize(minimum);

	QWidget *container = page;
	// Example: a minimum width of 800 gives 928 > 900, so the page is wrapped. A minimum height of
	// 500 gives 692 ≤ 700, which alone would not wrap it.
	if (minimum.width() + 128 > std::min(screenWidth, 900) || minimum.height() + 192 > std::min(screenHeight, 700)) {
		auto *scroll = new QScrollArea();
		scroll->setFrameShape(QFrame::NoFrame);
		scroll->setWidgetResizable(true);
		scroll->setFocusPolicy(Qt::NoFocus);
		scroll->setWidget(page);
		container = scroll;
	}
	pageContainers.insert(page, container);
	qswPages->addWidget(container);
	pagesByIndex.insert(index, page);
	// At this point the copy still equals the live settings, so loading from either gives the same
	// fields.
	page->load(g_globalState->settings);
}

void ConfigDialog::updateListView() {
	// The page of the current item is remembered so the same page stays selected after the list is
	// rebuilt.
	ConfigWidget *remembered = pagesByListItem.value(qlwIcons->currentItem());
	pagesByListItem.clear();
	qlwIcons->clear();

	qlwIcons->ensurePolished();
	const QFontMetrics metrics(qlwIcons->font());
	int widestTitle = 0;
	QListWidgetItem *rememberedItem = nullptr;
	for (ConfigWidget *page : qAsConst(pagesByIndex)) {
		widestTitle = std::max(widestTitle, metrics.horizontalAdvance(page->title()));
		auto *item = new QListWidgetItem(qlwIcons);
		item->setIcon(page->icon());
		item->setText(page->title());
		item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
		pagesByListItem.insert(item, page);
		if (page == remembered) {
			rememberedItem = item;
		}
	}
	// With 24-pixel icons and a widest title of 120, the list is fixed at 24 + 120 + 25 = 169
	// pixels.
	const int width = qlwIcons->iconSize().width() + widestTitle + 25;
	qlwIcons->setMinimumWidth(width);
	qlwIcons->setMaximumWidth(width);

	if (rememberedItem) {
		qlwIcons->setCurrentItem(rememberedItem);
	} else {
		qlwIcons->setCurrentRow(0);
	}
}

void ConfigDialog::on_qlwIcons_currentItemChanged(QListWidgetItem *current, QListWidgetItem *previous) {
	// current is null when the list is being cleared; previous is used then so the stack is not
	// left without a target.
	QListWidgetItem *item = current ? current : previous;
	if (!item) {
		return;
	}
	if (QWidget *container = pageContainers.value(pagesByListItem.value(item))) {
		qswPages->setCurrentWidget(container);
	}
	// The first selection has no previous item; the constructor sets the tab order itself
	// afterwards.
	if (previous) {
		updateTabOrder();
	}
}

ConfigWidget *ConfigDialog::currentPage() const {
	QWidget *shown = qswPages->currentWidget();
	// Pages too large for the screen sit inside a scroll area, so it is unwrapped first.
	if (auto *scroll = qobject_cast< QScrollArea * >(shown)) {
		shown = scroll->widget();
	}
	return qobject_cast< ConfigWidget * >(shown);
}

void ConfigDialog::updateTabOrder() {
	QWidget *page = currentPage();
	if (!page) {
		// With no page, the stack itself takes the page's place in the chain.
		page = qswPages;
	}
	QPushButton *ok = dialogButtonBox->button(QDialogButtonBox::Ok);
	QPushButton *cancel = dialogButtonBox->button(QDialogButtonBox::Cancel);
	QPushButton *applyButton = dialogButtonBox->button(QDialogButtonBox::Apply);
	if (resetButton && restoreButton && restoreAllButton) {
		// A chain cannot be closed into a ring: it starts at Apply, and the filter on "Defaults (All)"
		// leads back to Apply.
		setTabOrder(applyButton, cancel);
		setTabOrder(cancel, ok);
		setTabOrder(ok, qlwIcons);
		setTabOrder(qlwIcons, page);
		setTabOrder(page, resetButton);
		setTabOrder(resetButton, restoreButton);
		setTabOrder(restoreButton, restoreAllButton);
	} else {
		setTabOrder(cancel, ok);
		setTabOrder(ok, qlwIcons);
		setTabOrder(qlwIcons, page);
		setTabOrder(page, applyButton);
	}
}

void ConfigDialog::on_pageButtonBox_clicked(QAbstractButton *button) {
	ConfigWidget *page = currentPage();
	if (!page) {
		return;
	}
	if (button == resetButton) {
		// Reset reloads only the current page from the live settings; nothing reaches the program
		// until Apply or OK.
		page->load(g_globalState->settings);
	} else if (button == restoreButton) {
		page->load(Settings());
	} else {
		MessageBoxSpec box;
		box.icon = QMessageBox::Question;
		box.title = QStringLiteral("Drenot");
		box.text = QObject::tr("Reset all settings?");
		box.informativeText = QObject::tr("Do you really want to reset all settings (not only the ones currently "
		                                  "visible) to their default value?");
		box.buttons = QMessageBox::Yes | QMessageBox::No;
		box.defaultButton = QMessageBox::No;
		box.parent = this;
		if (MessageBox::show(box) != QMessageBox::Yes) {
			return;
		}
		const Settings defaults;
		for (ConfigWidget *each : qAsConst(pagesByIndex)) {
			each->load(defaults);
		}
	}
}

void ConfigDialog::on_dialogButtonBox_clicked(QAbstractButton *button) {
	// OK and Cancel are handled by the accepted and rejected connections, so only Apply is acted
	// on here.
	if (button == dialogButtonBox->button(QDialogButtonBox::Apply)) {
		apply();
	}
}

void ConfigDialog::apply() {
	// Audio is stopped before any setting changes and started again after all pages have accepted.
	Audio::stop();

	Settings &live = g_globalState->settings;
	// The pages save over the live settings as they are now, so that only what the pages own
	// changes: a mute, a volume or a transmit mode set while the dialog was open stays.
	settingsCopy = live;
	for (ConfigWidget *page : qAsConst(pagesByIndex)) {
		page->save();
	}
	// The live settings get the copy only after every page has saved, and each page's accept then
	// runs against them.
	live = settingsCopy;
	for (ConfigWidget *page : qAsConst(pagesByIndex)) {
		page->accept();
	}

	// When attenuation is turned off, the flag is cleared as well; the push-to-talk count starts
	// again from zero.
	if (!live.attenuate_external_applications_on_talk) {
		g_globalState->attenuateOthers = false;
	}
	g_globalState->pushToTalkCount = 0;

	Audio::start(QString(), QString());
	emit settingsAccepted();
}

void ConfigDialog::accept() {
	apply();
	// Written after apply so the file holds the settings just applied.
	g_globalState->settings.save();
	QDialog::accept();
}

#include "moc_ConfigDialog.cpp"

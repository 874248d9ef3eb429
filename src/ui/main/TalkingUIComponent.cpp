/*
 * Builds the rows and boxes that the talking window stacks: each row owns a widget with an icon
 * label and a name label, and each box keeps its rows sorted by compare and puts each row's widget
 * into its layout at the same index, so the list and the screen share one order. A user row adds a
 * talk-state icon, a strip of status icons and a countdown from the window's clock that reports
 * the session back when a silent row expires. Icons and pixmaps are cached per process, keyed by
 * the file pointer, and widgets are hidden at once but deleted later.
 */
#include "ui/main/TalkingUIComponent.h"

#include "core/DisplayText.h"
#include "model/ClientUser.h"
#include "ui/main/TalkingUICountdown.h"

#include <QtCore/QHash>
#include <QtCore/QPair>
#include <QtCore/QVector>
#include <QtCore/QtDebug>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Gives -1 when less holds, 1 when greater holds and 0 otherwise; callers swap the two tests to
// sort in descending order.
int threeWay(bool less, bool greater) {
	return less ? -1 : (greater ? 1 : 0);
}

/// The icon of the file, loaded once per process. GUI thread.
const QIcon &skinIcon(const char *file) {
	// Keyed by the pointer, not the text, so each distinct pointer passed in gets an entry of its
	// own.
	static QHash< const char *, QIcon > icons;
	auto found = icons.find(file);
	if (found == icons.end()) {
		found = icons.insert(file, QIcon(QStringLiteral("skin:") + QLatin1String(file)));
	}
	return found.value();
}

/// The icon at size × size pixels; each size of each icon is rendered once. GUI thread.
QPixmap skinPixmap(const char *file, int size) {
	// One pixmap per file pointer and edge length, so a new icon size renders each icon once and
	// then reuses it.
	static QHash< QPair< const char *, int >, QPixmap > pixmaps;
	const QPair< const char *, int > key(file, size);
	auto found = pixmaps.find(key);
	if (found == pixmaps.end()) {
		found = pixmaps.insert(key, skinIcon(file).pixmap(size, size));
	}
	return found.value();
}

// known turns false only for a value outside the listed states, which falls back to the passive
// icon.
const char *talkingStateFile(Settings::TalkState state, bool *known = nullptr) {
	if (known) {
		*known = true;
	}
	switch (state) {
	case Settings::TalkState::Passive:
		return "talking_off.svg";
	case Settings::TalkState::Talking:
		return "talking_on.svg";
	case Settings::TalkState::Whispering:
		return "talking_whisper.svg";
	case Settings::TalkState::Shouting:
		return "talking_alt.svg";
	case Settings::TalkState::MutedTalking:
		return "talking_muted.svg";
	}
	if (known) {
		*known = false;
	}
	return "talking_off.svg";
}

/// The status icons in the order of `TalkingUIUser::setStatus`'s flags.
constexpr std::array< const char *, 5 > kStatusFiles = {"muted_server.svg", "muted_self.svg", "muted_local.svg",
                                                        "deafened_server.svg", "deafened_self.svg"};

// The font height in pixels, which rows take as their first icon size so that an icon matches a
// line of text.
int lineHeight(const QWidget &widget) {
	return QFontMetrics(widget.font()).height();
}

} // namespace

// ---- Rows ----

TalkingUIEntry::TalkingUIEntry(unsigned int session, int priority)
    : m_rowWidget(new QWidget()), m_layout(new QHBoxLayout(m_rowWidget)), m_iconLabel(new QLabel(m_rowWidget)),
      m_nameLabel(new QLabel(m_rowWidget)), m_session(session), m_priority(priority), m_style(m_rowWidget) {
	// Starts unselected; the selection sets this property for the style sheet's rules.
	m_rowWidget->setProperty("selected", false);
	m_rowWidget->setAutoFillBackground(true);
	m_layout->setContentsMargins(2, 3, 2, 3);
	// Names come from the server: the label shows the markup this class builds around escaped text.
	m_nameLabel->setTextFormat(Qt::RichText);
	// The label offers no text selection and no link clicks.
	m_nameLabel->setTextInteractionFlags(Qt::NoTextInteraction);
	m_layout->addWidget(m_iconLabel);
	m_layout->addWidget(m_nameLabel);
}

TalkingUIEntry::~TalkingUIEntry() {
	// Out of sight at once; the widget itself may be delivering an event right now.
	m_rowWidget->hide();
	m_rowWidget->deleteLater();
}

QWidget *TalkingUIEntry::widget() {
	return m_rowWidget;
}

const QWidget *TalkingUIEntry::widget() const {
	return m_rowWidget;
}

QString TalkingUIEntry::displayText() const {
	return m_nameLabel->text();
}

int TalkingUIEntry::compare(const TalkingUIEntry &other) const {
	if (priority() != other.priority()) {
		return priority() > other.priority() ? -1 : 1;
	}
	if (type() != other.type()) {
		return type() < other.type() ? -1 : 1;
	}
	return compareWithinType(other);
}

// The local user's row gets priority 3 and every other row 2, so the local row sorts first in its
// box and lifts the box's priority to 3.
TalkingUIUser::TalkingUIUser(const ClientUser &user, bool isLocalUser, CountdownClock &clock,
                             std::function< void(unsigned int) > expired)
    : TalkingUIEntry(user.session, isLocalUser ? 3 : 2), m_statusLabel(new QLabel(m_rowWidget)), m_name(user.name),
      m_isLocalUser(isLocalUser) {
	m_iconLabel->setAlignment(Qt::AlignCenter);
	m_iconLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
	m_statusLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	m_statusLabel->hide();
	// Until the window calls setIconSize, the icons are one text line high.
	m_iconSize = lineHeight(*m_rowWidget);
	const unsigned int session = user.session;
	// The callback captures only the session, so the window has to look the user up again when the
	// countdown expires; the countdown stays stopped until something starts it.
	m_lifetime = clock.createCountdown([expired = std::move(expired), session] { expired(session); });
	updateIcon();
}

TalkingUIUser::~TalkingUIUser() = default;

QIcon TalkingUIUser::talkingStateIcon(Settings::TalkState state) {
	bool known = true;
	const char *file = talkingStateFile(state, &known);
	if (!known) {
		qCritical("TalkingUIUser: Encountered invalid TalkState");
	}
	return skinIcon(file);
}

void TalkingUIUser::setIconSize(int size) {
	m_iconSize = size;
	updateIcon();
	updateStatusIcons();
}

void TalkingUIUser::setDisplayString(const QString &text) {
	const QString escaped = DisplayText::cut(text).toHtmlEscaped();
	m_nameLabel->setText(m_isLocalUser ? QStringLiteral("<b>%1</b>").arg(escaped) : escaped);
}

void TalkingUIUser::setTalkingState(Settings::TalkState state) {
	// A new row is already passive, so only setRestrictLifetime starts its first countdown; a
	// repeated state leaves a running countdown untouched.
	if (state == m_talkState) {
		return;
	}
	m_talkState = state;
	// With the restriction on, Talking followed by Passive starts the full lifetime again from
	// that moment.
	if (state == Settings::TalkState::Passive) {
		if (m_restrictLifetime) {
			m_lifetime->start();
		}
	} else {
		m_lifetime->stop();
	}
	updateIcon();
}

void TalkingUIUser::setLifeTime(int milliseconds) {
	m_lifetime->setInterval(milliseconds);
}

void TalkingUIUser::setRestrictLifetime(bool restrict) {
	m_restrictLifetime = restrict;
	// Only a silent row counts down: a row whose user is talking stays until the user falls silent.
	if (restrict && m_talkState == Settings::TalkState::Passive) {
		// A running countdown is left alone, so applying the settings again does not extend it.
		if (!m_lifetime->isActive()) {
			m_lifetime->start();
		}
	} else if (m_lifetime->isActive()) {
		m_lifetime->stop();
	}
}

bool TalkingUIUser::isExpiring() const {
	return m_lifetime->isActive();
}

void TalkingUIUser::setStatus(bool serverMuted, bool selfMuted, bool localMuted, bool serverDeafened,
                              bool selfDeafened) {
	// Bit i mirrors flags[i]: self muted plus server deafened set bits 1 and 3, giving status 10.
	const bool flags[] = {serverMuted, selfMuted, localMuted, serverDeafened, selfDeafened};
	unsigned int status = 0;
	for (std::size_t i = 0; i < kStatusFiles.size(); ++i) {
		status |= flags[i] ? 1u << i : 0u;
	}
	m_status = status;
	updateStatusIcons();
}

void TalkingUIUser::updateIcon() {
	bool known = true;
	const char *file = talkingStateFile(m_talkState, &known);
	if (!known) {
		qCritical("TalkingUIUser: Encountered invalid TalkState");
	}
	const QPixmap icon = skinPixmap(file, m_iconSize);
	// Pinned to the pixmap's size, which it takes anyway: a new icon of the same size then repaints
	// the label alone, where a label that may resize would have the row, its box and the whole
	// window laid out again at every change of the talk state.
	m_iconLabel->setFixedSize(icon.size() / icon.devicePixelRatio());
	m_iconLabel->setPixmap(icon);
}

void TalkingUIUser::updateStatusIcons() {
	QVector< const char * > files;
	for (std::size_t i = 0; i < kStatusFiles.size(); ++i) {
		if (m_status & (1u << i)) {
			files << kStatusFiles[i];
		}
	}
	// Taken out of the layout as well, so a row without status gets no spacing for an empty label.
	if (files.isEmpty()) {
		m_statusLabel->hide();
		m_layout->removeWidget(m_statusLabel);
		return;
	}
	// One icon per set flag, side by side: three flags at size 16 make a 48 × 16 strip with icons
	// at x 0, 16 and 32.
	QPixmap strip(m_iconSize * files.size(), m_iconSize);
	// Transparent, so the row's background shows wherever the icons leave gaps.
	strip.fill(Qt::transparent);
	QPainter painter(&strip);
	for (int i = 0; i < files.size(); ++i) {
		painter.drawPixmap(i * m_iconSize, 0, skinPixmap(files.at(i), m_iconSize));
	}
	// The painting ends before the strip goes to the label.
	painter.end();
	m_statusLabel->setPixmap(strip);
	// Added only once; later updates just replace the pixmap.
	if (m_layout->indexOf(m_statusLabel) < 0) {
		m_layout->addWidget(m_statusLabel);
	}
	m_statusLabel->show();
}

int TalkingUIUser::compareWithinType(const TalkingUIEntry &other) const {
	// compare calls this only for rows of the same type, so the cast holds.
	const auto &user = static_cast< const TalkingUIUser & >(other);
	const int byName = m_name.compare(user.m_name, Qt::CaseSensitive);
	if (byName != 0) {
		return byName < 0 ? -1 : 1;
	}
	// At the same name the higher session comes first: two rows with sessions 4 and 9 order as 9,
	// then 4.
	return threeWay(associatedUserSession() > user.associatedUserSession(),
	                associatedUserSession() < user.associatedUserSession());
}

TalkingUIChannelListener::TalkingUIChannelListener(const ClientUser &user, int channelId)
    : TalkingUIEntry(user.session, 2), m_channelId(channelId), m_name(user.name) {
	m_iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	setIconSize(lineHeight(*m_rowWidget));
}

void TalkingUIChannelListener::setIconSize(int size) {
	// Only the ear icon is redrawn; a listener row has no talk state or status.
	m_iconLabel->setPixmap(skinPixmap("ear.svg", size));
}

void TalkingUIChannelListener::setDisplayString(const QString &text) {
	m_nameLabel->setText(QStringLiteral("<i>%1</i>").arg(DisplayText::cut(text).toHtmlEscaped()));
}

int TalkingUIChannelListener::compareWithinType(const TalkingUIEntry &other) const {
	// Unlike user rows, the lower session comes first here.
	return threeWay(associatedUserSession() < other.associatedUserSession(),
	                associatedUserSession() > other.associatedUserSession());
}

// ---- Boxes ----

int TalkingUIContainer::compare(const TalkingUIContainer &other) const {
	if (priority() != other.priority()) {
		return priority() > other.priority() ? -1 : 1;
	}
	const int byName = name().compare(other.name(), Qt::CaseSensitive);
	if (byName != 0) {
		return byName < 0 ? -1 : 1;
	}
	// At the same priority and name the higher id comes first.
	return threeWay(associatedId() > other.associatedId(), associatedId() < other.associatedId());
}

void TalkingUIContainer::addEntry(std::unique_ptr< TalkingUIEntry > entry) {
	entry->setContainer(this);
	m_priority = std::max(m_priority, entry->priority());
	// The rows stay sorted, so the new one goes straight to its place.
	const auto place = std::upper_bound(m_entries.begin(), m_entries.end(), entry,
	                                    [](const auto &a, const auto &b) { return a->compare(*b) < 0; });
	// upper_bound puts a row that is equal in order after its equals; the vector index doubles as
	// the layout position, which holds while the layout contains only row widgets.
	const int index = static_cast< int >(place - m_entries.begin());
	// The widget is taken before the move, which leaves entry empty.
	QWidget *rowWidget = entry->widget();
	m_entries.insert(place, std::move(entry));
	entryLayout().insertWidget(index, rowWidget);
}

std::unique_ptr< TalkingUIEntry > TalkingUIContainer::removeEntry(unsigned int session, TalkingUIEntryType type) {
	const int index = indexOfEntry(session, type);
	if (index < 0) {
		return nullptr;
	}
	std::unique_ptr< TalkingUIEntry > entry = std::move(m_entries[static_cast< std::size_t >(index)]);
	m_entries.erase(m_entries.begin() + index);
	entry->setContainer(nullptr);
	entryLayout().removeWidget(entry->widget());
	// Recomputed from the remaining rows, since the removed row may have set the maximum: removing
	// the local row (3) leaves 2, and removing the last row leaves 0.
	m_priority = 0;
	for (const auto &remaining : m_entries) {
		m_priority = std::max(m_priority, remaining->priority());
	}
	return entry;
}

std::unique_ptr< TalkingUIEntry > TalkingUIContainer::removeEntry(const TalkingUIEntry &entry) {
	return removeEntry(entry.associatedUserSession(), entry.type());
}

int TalkingUIContainer::indexOfEntry(unsigned int session, TalkingUIEntryType type) const {
	// Linear search: rows are ordered by priority and name, not by session, so a session cannot be
	// found by bisection.
	for (std::size_t i = 0; i < m_entries.size(); ++i) {
		if (m_entries[i]->associatedUserSession() == session && m_entries[i]->type() == type) {
			return static_cast< int >(i);
		}
	}
	return -1;
}

TalkingUIEntry *TalkingUIContainer::getEntry(unsigned int session, TalkingUIEntryType type) const {
	const int index = indexOfEntry(session, type);
	return index < 0 ? nullptr : m_entries[static_cast< std::size_t >(index)].get();
}

TalkingUIChannel::TalkingUIChannel(int channelId, const QString &name, QWidget *parent)
    : TalkingUIContainer(channelId), m_box(new QGroupBox(parent)), m_layout(new QVBoxLayout(m_box)), m_style(m_box) {
	// The window hit-tests presses itself, by position.
	m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
	m_style.setBackgroundSelector(QStringLiteral("TalkingUI > QGroupBox"));
	m_layout->setContentsMargins(0, 10, 0, 0);
	setName(name);
}

TalkingUIChannel::~TalkingUIChannel() {
	// The rows go first, each hiding and scheduling its own widget, while the group box still
	// exists.
	m_entries.clear();
	m_box->hide();
	m_box->deleteLater();
}

QWidget *TalkingUIChannel::widget() {
	return m_box;
}

const QWidget *TalkingUIChannel::widget() const {
	return m_box;
}

void TalkingUIChannel::setName(const QString &name) {
	m_name = name;
	// A title's "&" marks a shortcut key; a channel's "&" is just a character.
	QString title = name;
	// The name "Q&A" becomes the title "Q&&A" and shows as Q&A; m_name keeps the unescaped name
	// for sorting.
	m_box->setTitle(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

#ifndef DRENOT_UI_MAIN_TALKINGUICOMPONENT_H_
#define DRENOT_UI_MAIN_TALKINGUICOMPONENT_H_

// The boxes and rows of the talking window: one box per channel, in it one row per talking user
// and per channel the local user listens to.

#include "settings/Settings.h"
#include "ui/widgets/WidgetStyleWrapper.h"

#include <QtCore/QString>
#include <QtGui/QIcon>

#include <functional>
#include <memory>
#include <vector>

class ClientUser;
class Countdown;
class CountdownClock;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

enum class TalkingUIContainerType { Channel = 0 };
enum class TalkingUIEntryType { User = 0, Listener = 1 };

/// A box or a row: something the window shows as a widget of its own.
class TalkingUIComponent {
public:
	virtual ~TalkingUIComponent() = default;
	virtual QWidget *widget() = 0;
	virtual const QWidget *widget() const = 0;
	virtual WidgetStyleWrapper &styleWrapper() = 0;
};

class TalkingUIContainer;

/// A row of a box. Rows are ordered by `compare`; the widget is deleted later than the row, so a row
/// may go while one of its widgets delivers an event.
class TalkingUIEntry : public TalkingUIComponent {
public:
	TalkingUIEntry(unsigned int session, int priority);
	~TalkingUIEntry() override;
	TalkingUIEntry(const TalkingUIEntry &) = delete;
	TalkingUIEntry &operator=(const TalkingUIEntry &) = delete;

	QWidget *widget() override;
	const QWidget *widget() const override;
	WidgetStyleWrapper &styleWrapper() override { return m_style; }

	virtual TalkingUIEntryType type() const = 0;
	unsigned int associatedUserSession() const { return m_session; }
	TalkingUIContainer *container() const { return m_container; }
	void setContainer(TalkingUIContainer *container) { m_container = container; }
	void setPriority(int priority) { m_priority = priority; }
	int priority() const { return m_priority; }

	/// Redraws the row's icons at this edge length in pixels.
	virtual void setIconSize(int size) = 0;
	/// The row's text; outside names are shown as text, never as markup.
	virtual void setDisplayString(const QString &text) = 0;
	/// The row's label as the window shows it (rich text).
	QString displayText() const;
	/// The icon's pixmap as the window shows it.
	const QLabel &iconLabel() const { return *m_iconLabel; }

	/// A strict weak order: negative when this row comes first. Higher priority first; at equal
	/// priority user rows before listener rows; among user rows by name (UTF-16 code units), then
	/// the higher session first; among listener rows the lower session first.
	int compare(const TalkingUIEntry &other) const;

protected:
	/// The order among rows of the same type.
	virtual int compareWithinType(const TalkingUIEntry &other) const = 0;

	/// A row widget that shows the icon label and the name label, in that order.
	QWidget *m_rowWidget;
	QHBoxLayout *m_layout;
	QLabel *m_iconLabel;
	QLabel *m_nameLabel;

private:
	unsigned int m_session;
	int m_priority;
	TalkingUIContainer *m_container = nullptr;
	WidgetStyleWrapper m_style;
};

/// The row of a user: talk-state icon, name and status icons. A silent row expires after its
/// lifetime unless the lifetime is unrestricted; a talking row never expires.
class TalkingUIUser final : public TalkingUIEntry {
public:
	/// expired is called (with the session) when the silent row's lifetime ran out.
	TalkingUIUser(const ClientUser &user, bool isLocalUser, CountdownClock &clock,
	              std::function< void(unsigned int) > expired);
	~TalkingUIUser() override;

	TalkingUIEntryType type() const override { return TalkingUIEntryType::User; }
	void setIconSize(int size) override;
	/// In bold for the local user.
	void setDisplayString(const QString &text) override;

	/// The user's name when the row was made.
	QString name() const { return m_name; }
	/// Nothing when unchanged; a talking state stops the lifetime, the passive state starts it when
	/// the lifetime is restricted.
	void setTalkingState(Settings::TalkState state);
	Settings::TalkState talkingState() const { return m_talkState; }
	void setLifeTime(int milliseconds);
	/// On: a silent row starts its lifetime now (a talking one when it falls silent); off: stops it.
	void setRestrictLifetime(bool restrict);
	/// Whether the row's lifetime is running now.
	bool isExpiring() const;
	/// The status icons, for the flags that are set: server muted, self muted, locally muted,
	/// server deafened, self deafened.
	void setStatus(bool serverMuted, bool selfMuted, bool localMuted, bool serverDeafened, bool selfDeafened);
	/// The status label (hidden and outside the layout while no status icon is shown).
	const QLabel &statusLabel() const { return *m_statusLabel; }

	/// The icon of a talk state; an unknown state gives the passive one after a critical message.
	static QIcon talkingStateIcon(Settings::TalkState state);

private:
	int compareWithinType(const TalkingUIEntry &other) const override;
	void updateIcon();
	void updateStatusIcons();

	QLabel *m_statusLabel;
	QString m_name;
	bool m_isLocalUser;
	int m_iconSize = 5;
	Settings::TalkState m_talkState = Settings::TalkState::Passive;
	std::unique_ptr< Countdown > m_lifetime;
	bool m_restrictLifetime = false;
	/// The status flags as bits, in setStatus's order.
	unsigned int m_status = 0;
};

/// The row of a channel the local user listens to.
class TalkingUIChannelListener final : public TalkingUIEntry {
public:
	TalkingUIChannelListener(const ClientUser &user, int channelId);

	TalkingUIEntryType type() const override { return TalkingUIEntryType::Listener; }
	void setIconSize(int size) override;
	/// In italics.
	void setDisplayString(const QString &text) override;
	int associatedChannelId() const { return m_channelId; }

private:
	int compareWithinType(const TalkingUIEntry &other) const override;

	int m_channelId;
	QString m_name;
};

/// A box of rows, kept in row order.
class TalkingUIContainer : public TalkingUIComponent {
public:
	using Entries = std::vector< std::unique_ptr< TalkingUIEntry > >;

	explicit TalkingUIContainer(int associatedId) : m_associatedId(associatedId) {}
	TalkingUIContainer(const TalkingUIContainer &) = delete;
	TalkingUIContainer &operator=(const TalkingUIContainer &) = delete;

	virtual TalkingUIContainerType type() const = 0;
	virtual QString name() const = 0;
	virtual void setName(const QString &name) = 0;
	int associatedId() const { return m_associatedId; }

	/// A strict weak order: negative when this box comes first. The higher priority first, then
	/// by name (UTF-16 code units), then the higher id first.
	int compare(const TalkingUIContainer &other) const;

	/// Takes the row and puts it at its place; the box's priority rises to the row's.
	void addEntry(std::unique_ptr< TalkingUIEntry > entry);
	/// The row taken out of the box (null when absent); the box's priority is recomputed.
	std::unique_ptr< TalkingUIEntry > removeEntry(unsigned int session, TalkingUIEntryType type);
	std::unique_ptr< TalkingUIEntry > removeEntry(const TalkingUIEntry &entry);
	int indexOfEntry(unsigned int session, TalkingUIEntryType type) const;
	bool containsEntry(unsigned int session, TalkingUIEntryType type) const { return indexOfEntry(session, type) >= 0; }
	TalkingUIEntry *getEntry(unsigned int session, TalkingUIEntryType type) const;
	const Entries &entries() const { return m_entries; }
	int entryCount() const { return static_cast< int >(m_entries.size()); }
	bool isEmpty() const { return m_entries.empty(); }
	/// A permanent box stays when it becomes empty.
	void setPermanent(bool permanent) { m_permanent = permanent; }
	bool isPermanent() const { return m_permanent; }
	/// The highest priority of the rows; 0 when empty.
	int priority() const { return m_priority; }

protected:
	/// The layout that shows the rows' widgets in row order.
	virtual QVBoxLayout &entryLayout() = 0;

	Entries m_entries;

private:
	int m_associatedId;
	bool m_permanent = false;
	int m_priority = 0;
};

/// The box of one channel, a group box titled with the channel's (abbreviated) path.
class TalkingUIChannel final : public TalkingUIContainer {
public:
	/// The group box is a child of parent; mouse presses pass through it to the window.
	TalkingUIChannel(int channelId, const QString &name, QWidget *parent);
	/// Deletes the rows; the group box is hidden now and deleted later.
	~TalkingUIChannel() override;

	QWidget *widget() override;
	const QWidget *widget() const override;
	WidgetStyleWrapper &styleWrapper() override { return m_style; }
	TalkingUIContainerType type() const override { return TalkingUIContainerType::Channel; }
	QString name() const override { return m_name; }
	void setName(const QString &name) override;

private:
	QVBoxLayout &entryLayout() override { return *m_layout; }

	QGroupBox *m_box;
	QVBoxLayout *m_layout;
	WidgetStyleWrapper m_style;
	QString m_name;
};

#endif

#ifndef DRENOT_UI_MAIN_TALKINGUI_H_
#define DRENOT_UI_MAIN_TALKINGUI_H_

#include "model/ModelNotifier.h"
#include "ui/main/ModelPointers.h"
#include "ui/main/TalkingUIComponent.h"
#include "ui/main/TalkingUISelection.h"

#include <QtCore/QModelIndex>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

class CountdownClock;
class GlobalState;
class QMouseEvent;
class QVBoxLayout;

/// The small always-on-top window that lists who is talking, one box per channel, and optionally
/// the channels the local user listens to. Rows appear when a user starts talking and expire
/// `silent_user_lifetime` seconds after the user fell silent, unless the settings keep them. A click
/// selects the same item in the main window's user tree, and a selection there is mirrored here; a
/// right click opens the tree's context menu for the item.
///
/// Made after the main window (whose tree selection it follows), built hidden. GUI thread only;
/// every registered user's talk state, mute and deafen and local volume reach it through one
/// connection to `ModelNotifier::userStateChanged`, queued when the audio threads change a talk
/// state.
class TalkingUI : public QWidget {
	Q_OBJECT
	Q_DISABLE_COPY(TalkingUI)

public:
	using Containers = std::vector< std::unique_ptr< TalkingUIChannel > >;

	/// state gives the settings, the own session, the main window and the listener registry and must
	/// outlive the window; clock runs the rows' lifetimes (the event loop's when null).
	explicit TalkingUI(GlobalState &state, CountdownClock *clock = nullptr, QWidget *parent = nullptr);
	~TalkingUI() override;

	/// The user's row, made when missing (a user with a changed name gets a new one); null for a user
	/// in no channel.
	TalkingUIUser *findOrAddUser(const ClientUser *user);
	/// Moves the user's row into the box of the channel, which must exist.
	void moveUserToChannel(unsigned int session, int channelId);

	/// The boxes, in display order.
	const Containers &containers() const { return m_containers; }
	/// The box of the channel; null when there is none.
	TalkingUIChannel *findContainer(int channelId) const;
	/// The user's row in any box; null when there is none.
	TalkingUIUser *findUser(unsigned int session) const;
	/// The current selection; null when nothing is selected.
	const TalkingUISelection *currentSelection() const { return m_currentSelection.get(); }
	/// The edge length of the icons of new rows.
	int iconSize() const { return m_iconSize; }

	/// Sized to the contents before it shows.
	void setVisible(bool visible) override;
	/// A tenth of the primary screen's available width; as low as the contents allow.
	QSize sizeHint() const override;
	QSize minimumSizeHint() const override;

public slots:
	/// The sending user (a `ClientUser`) changed its talk state: the row is made or updated, or
	/// removed when the user is in no channel.
	void on_talkingStateChanged();
	/// Mirrors the main tree's current item.
	void on_mainWindowSelectionChanged(const QModelIndex &current, const QModelIndex &previous);
	/// Adds the rows the settings keep: the local user's, every user's, the local listeners.
	void on_serverSynchronized();
	/// The connection ended: every box goes.
	void on_serverDisconnected();
	/// The user (a `ClientUser`) moved to another channel: a shown row follows.
	void on_channelChanged(QObject *user);
	/// The settings dialog applied its settings: titles, sizes and lifetimes follow them.
	void on_settingsChanged();
	/// The user left: the row goes.
	void on_clientDisconnected(unsigned int userSession);
	/// The sending user's mute or deafen state changed.
	void on_muteDeafStateChanged();
	/// The sending user's local volume changed, which the row's text shows.
	void on_userLocalVolumeAdjustmentsChanged(float newAdjustment, float oldAdjustment);
	void on_channelListenerAdded(const ClientUser *user, const Channel *channel);
	void on_channelListenerRemoved(const ClientUser *user, const Channel *channel);
	void on_channelListenerLocalVolumeAdjustmentChanged(uint channelID, float newAdjustment, float oldAdjustment);

protected:
	/// Selects the row or box under the pointer; the right button also opens the tree's menu for it.
	void mousePressEvent(QMouseEvent *event) override;

private:
	/// A registered user's state changed (`ModelNotifier::userStateChanged`); the user is looked
	/// up again, as it may have left since.
	void userStateChanged(uint session, ModelNotifier::UserChange change);
	/// What the three state slots do for the user (null: gone from the registry).
	void showTalkingState(const ClientUser *user, unsigned int session);
	void showMuteDeafState(const ClientUser &user);
	void showLocalVolume(const ClientUser &user);

	bool isLocalUser(const ClientUser &user) const;
	/// The text of a user or listener row as the user tree shows it.
	QString displayString(const ClientUser &user, bool asListener, const Channel *channel) const;
	/// The box of the channel, made (with its title from the settings) when missing.
	TalkingUIChannel &addChannel(const Channel &channel);
	/// Removes and deletes the box when it holds no row and is not permanent.
	void removeContainerIfEmpty(TalkingUIChannel &container);
	/// Removes and deletes a row; the selection goes when it is the row's, the box when it empties.
	void removeEntry(TalkingUIChannel &container, const TalkingUIEntry &entry);
	/// A silent row's lifetime ran out: the row goes unless it came back to life meanwhile.
	void expireUser(unsigned int session);
	void addListener(const ClientUser &user, const Channel &channel);
	void removeAllListeners();
	/// The listener rows of the local user, when the settings show them.
	void addLocalListeners();
	/// Puts the boxes (and their widgets) in order; nothing moves when they are in order already.
	void sortContainers();
	void setSelection(const TalkingUISelection &selection);
	/// Font size of a box by `relative_font_size`; updates the icon size of new rows.
	void setFontSize(WidgetStyleWrapper &style);
	/// Resizes the window once the current pass of the event loop is done.
	void scheduleAdjustSize();

	GlobalState &m_state;
	CountdownClock &m_clock;
	QVBoxLayout *m_layout;
	Containers m_containers;
	std::unique_ptr< TalkingUISelection > m_currentSelection;
	int m_iconSize = 5;
	QTimer m_adjustSizeTimer;
};

#endif

#ifndef DRENOT_UI_MAIN_CONTEXTMENUBUILDER_H_
#define DRENOT_UI_MAIN_CONTEXTMENUBUILDER_H_

#include "storage/ChannelFilterMode.h"

#include <QtCore/QString>

#include <cstdint>

class MainWindow;
class QMenu;

/// What the user, channel and listener menus and their enabled states are decided from: the
/// session, the settings, the own user and the menu's target, read when a menu opens.
struct ContextMenuFacts {
	bool connected = false;
	/// The server's version (major << 48 | minor << 32 | patch << 16); 0 while unknown.
	std::uint64_t serverVersion = 0;
	std::uint32_t rootPermissions = 0;
	/// The permissions of the target's channel and of the own user's channel; 0 without one.
	std::uint32_t permissions = 0;
	std::uint32_t homePermissions = 0;

	bool minimalView = false;
	bool enableTts = false;

	bool hasSelf = false;
	bool selfServerMuted = false;
	bool selfSuppressed = false;
	bool selfServerDeaf = false;

	bool hasUser = false;
	bool userIsSelf = false;
	/// The target user and the own user are both there and in different channels.
	bool userElsewhere = false;
	bool userRegistered = false;
	bool userHasCertificate = false;
	QString userName;
	QString friendName;
	bool userHasComment = false;
	bool userHasAvatar = false;
	bool userServerMuted = false;
	bool userSuppressed = false;
	bool userServerDeaf = false;
	bool userPrioritySpeaker = false;
	bool userLocalMute = false;
	bool userLocalIgnore = false;
	bool userLocalIgnoreTTS = false;

	bool hasChannel = false;
	bool channelIsRoot = false;
	bool channelIsHome = false;
	/// The own user listens to the target channel.
	bool listening = false;
	ChannelFilterMode filterMode = ChannelFilterMode::Normal;
};

/// Version numbers the menus compare the server's version with.
namespace ServerVersions {
constexpr std::uint64_t v1_2_2 = 0x1000200020000ULL;
constexpr std::uint64_t v1_2_3 = 0x1000200030000ULL;
constexpr std::uint64_t v1_4_0 = 0x1000400000000ULL;
} // namespace ServerVersions

/// Fills the main window's user, channel and listener menus with its actions in their order and
/// sets their check marks and enabled states from the facts. It neither reads nor changes the
/// session: the window gathers the facts and points the volume sliders at the target first.
class ContextMenuBuilder {
public:
	explicit ContextMenuBuilder(MainWindow &window) : m_window(window) {}

	void fillUserMenu(QMenu &menu, const ContextMenuFacts &facts) const;
	void fillChannelMenu(QMenu &menu, const ContextMenuFacts &facts) const;
	void fillListenerMenu(QMenu &menu, const ContextMenuFacts &facts) const;
	/// The enabled states that the server's permissions decide, for the user and channel actions.
	void applyPermissions(const ContextMenuFacts &facts) const;

private:
	/// The Server, Self, Configure and Help menus as sub-menus, in the minimal view.
	void addWindowMenus(QMenu &menu, const ContextMenuFacts &facts) const;

	MainWindow &m_window;
};

#endif

/*
 * Builds the tree's icon set from files under the "skin:" search path and adds the built-in
 * resource folder to that path. registerUserTreeIcons adds the folder once, after any folders
 * already there. It should run before UserTreeIcons is built so that the built-in files can be
 * found. Every icon is deferred, so each file is read only when first painted.
 */
#include "model/UserTreeIcons.h"

#include "core/DeferredFileIcon.h"

#include <QtCore/QDir>
#include <QtCore/QString>

namespace {

QIcon skinIcon(const char *file) {
	// Most rows' icons show only once a server is joined: each file is read when first painted.
	return deferredFileIcon(QStringLiteral("skin:") + QLatin1String(file));
}

} // namespace

UserTreeIcons::UserTreeIcons()
    : talkingOff(skinIcon("talking_off.svg")), talkingOn(skinIcon("talking_on.svg")),
      talkingWhisper(skinIcon("talking_whisper.svg")), talkingAlt(skinIcon("talking_alt.svg")),
      talkingMuted(skinIcon("talking_muted.svg")), listener(skinIcon("ear.svg")), channel(skinIcon("channel.svg")),
      channelLinked(skinIcon("channel_linked.svg")), channelActive(skinIcon("channel_active.svg")),
      comment(skinIcon("comment.svg")), commentSeen(skinIcon("comment_seen.svg")),
      prioritySpeaker(skinIcon("priority_speaker.svg")), recording(skinIcon("actions/media-record.svg")),
      pushToMute(skinIcon("muted_pushtomute.svg")), mutedServer(skinIcon("muted_server.svg")),
      mutedSuppressed(skinIcon("muted_suppressed.svg")), mutedSelf(skinIcon("muted_self.svg")),
      mutedLocal(skinIcon("muted_local.svg")), ignoredText(skinIcon("status/text-missing.svg")),
      deafenedServer(skinIcon("deafened_server.svg")), deafenedSelf(skinIcon("deafened_self.svg")),
      authenticated(skinIcon("authenticated.svg")), friendIcon(skinIcon("emblems/emblem-favorite.svg")),
      filter(skinIcon("filter.svg")), pin(skinIcon("pin.svg")), lockLocked(skinIcon("lock_locked.svg")),
      lockUnlocked(skinIcon("lock_unlocked.svg")) {}

void registerUserTreeIcons() {
	// The resource file is part of a static library: it must be initialised by name.
	Q_INIT_RESOURCE(UserTreeIcons);
	const QString builtIn = QStringLiteral(":/usertree/skin");
	// The contains check keeps repeated calls from appending the folder again. addSearchPath
	// appends, so folders registered earlier are searched first.
	if (!QDir::searchPaths(QStringLiteral("skin")).contains(builtIn)) {
		QDir::addSearchPath(QStringLiteral("skin"), builtIn);
	}
}

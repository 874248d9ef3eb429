#ifndef DRENOT_MODEL_USERTREEICONS_H_
#define DRENOT_MODEL_USERTREEICONS_H_

#include <QtGui/QIcon>

/// The icons of the user tree's rows, loaded from the "skin:" search path. Copies of one icon share
/// its cache key, which is how a row's icon can be matched to its meaning.
struct UserTreeIcons {
	/// Loads every icon; `registerUserTreeIcons` should have run so that the built-in files are found.
	UserTreeIcons();

	QIcon talkingOff, talkingOn, talkingWhisper, talkingAlt, talkingMuted;
	QIcon listener;
	QIcon channel, channelLinked, channelActive;
	QIcon comment, commentSeen;
	QIcon prioritySpeaker, recording;
	QIcon pushToMute, mutedServer, mutedSuppressed, mutedSelf, mutedLocal;
	QIcon ignoredText;
	QIcon deafenedServer, deafenedSelf;
	QIcon authenticated, friendIcon;
	QIcon filter, pin;
	QIcon lockLocked, lockUnlocked;
};

/// Makes the built-in icon files available under the "skin:" prefix, after any folders already
/// registered there (a theme's own files win). Safe to call more than once; the composition root
/// calls it at start-up.
void registerUserTreeIcons();

#endif

// The main window's handlers of chat messages and of the server's refusals.

#include "ui/main/MainWindow.h"

#include "model/ChanACL.h"
#include "model/Channel.h"
#include "model/ClientUser.h"
#include "proto/Palvor.pb.h"
#include "settings/GlobalState.h"
#include "ui/log/Log.h"
#include "ui/main/ServerMessageWarnings.h"

#include <QtGui/QIcon>
#include <QtGui/QTextDocumentFragment>

// Builds the spoken form of a chat message. The HTML is reduced to plain text. With both ignore
// settings on, the text is returned bare; with only the scope ignored, the sender is put in front;
// with only the author ignored, the scope is. Example: with only tts_ignore_author set, <b>hi</b>
// in scope Channel gives Channel: hi.
QString textMessageSpeech(const QString &message, const QString &senderName, const QString &scope) {
	const Settings &settings = g_globalState->settings;
	// With neither ignore setting on, no speech text is built and a null string is returned.
	if (!settings.tts_ignore_scope && !settings.tts_ignore_author) {
		return QString();
	}
	const QString plain = QTextDocumentFragment::fromHtml(message).toPlainText();
	if (settings.tts_ignore_scope && settings.tts_ignore_author) {
		return plain;
	}
	if (settings.tts_ignore_scope) {
		return MainWindow::tr("%1: %2").arg(senderName, plain);
	}
	return MainWindow::tr("%1: %2").arg(scope, plain);
}

void MainWindow::msgTextMessage(const PalvorProto::TextMessage &msg) {
	ClientUser *sender = msg.has_actor() ? ClientUser::get(msg.actor()) : nullptr;
	// Messages from a locally ignored user are dropped before any logging or speech.
	if (sender && sender->localIgnore) {
		return;
	}
	// The plain name goes into the subject and the speech, and the formatted link goes into the
	// log body. Both read Server when there is no actor or the actor's session is unknown.
	const QString plainName = sender ? sender->name : tr("Server", "message from");
	const QString senderLink = sender ? Log::formatClientUser(sender, Log::SpanSource) : tr("Server", "message from");

	QString scope;
	bool privateMessage = false;
	// The first non-empty target list sets the scope, in the order tree, channel, session. Only a
	// message with session targets alone counts as private. With no targets the scope stays empty,
	// and the line gets no prefix.
	if (msg.tree_id_size() > 0) {
		scope = tr("Tree");
	} else if (msg.channel_id_size() > 0) {
		scope = tr("Channel");
	} else if (msg.session_size() > 0) {
		scope = tr("Private");
		privateMessage = true;
	}

	// The text is checked against the log's bounds first, so that neither the speech conversion nor
	// the log lays out more than the bounds allow.
	const QString text = Log::checkedHtml(QString::fromStdString(msg.message()));
	const QString speech = textMessageSpeech(text, plainName, scope);
	const QString senderPart = scope.isEmpty() ? senderLink : tr("(%1) %2").arg(scope, senderLink);
	// The sender's localIgnoreTTS flag is passed along; for server messages it is false.
	Log::log(privateMessage ? Log::PrivateTextMessage : Log::TextMessage, tr("%1: %2").arg(senderPart, text),
	         tr("Message from %1").arg(plainName), false, speech, sender ? sender->localIgnoreTTS : false);
}

void MainWindow::msgPermissionDenied(const PalvorProto::PermissionDenied &msg) {
	switch (msg.type()) {
	case PalvorProto::PermissionDenied::Permission:
	// Both types share the victim and local-user lookups, and their handling splits only after
	// them.
	case PalvorProto::PermissionDenied::MissingCertificate: {
		ClientUser *victim = ClientUser::get(msg.session());
		// The server decides how often these come: each kind is logged about once a second.
		if (!victim) {
			ServerMessageWarnings::unknownVictim(msg.session());
			return;
		}
		ClientUser *self = ClientUser::getLocal(g_globalState->sessionId);
		if (!self) {
			ServerMessageWarnings::outsideSession(g_globalState->sessionId);
			return;
		}
		// The certificate case needs no channel or permission mask and ends here.
		if (msg.type() == PalvorProto::PermissionDenied::MissingCertificate) {
			if (victim == self) {
				Log::log(Log::PermissionDenied, tr("You need a certificate to perform this operation."));
			} else {
				Log::log(Log::PermissionDenied,
				         tr("%1 does not have a certificate.").arg(Log::formatClientUser(victim, Log::SpanTarget)));
			}
			return;
		}
		Channel *channel = Channel::get(static_cast< int >(msg.channel_id()));
		// Unlike the unknown-user cases above, an unknown channel drops the message with no
		// warning.
		if (!channel) {
			return;
		}
		QStringList names;
		// Each set bit of the 32-bit mask gives one permission name. Example: a mask of 0x6 has
		// bits 1 and 2 set, so the names for values 2 and 4 are joined with a comma.
		for (int bit = 0; bit < 32; ++bit) {
			const std::uint32_t perm = std::uint32_t(1) << bit;
			if (msg.permission() & perm) {
				names << ChanACL::permName(static_cast< ChanACL::Perm >(perm));
			}
		}
		const QString privilege = Log::formatSpan(names.join(QStringLiteral(", ")), Log::SpanPrivilege);
		const QString where = Log::formatChannel(channel);
		// The token hint is shown only when the mask is exactly Enter, not when Enter is one of
		// several bits. The channel must also be flagged enter-restricted by msgChannelState.
		if (msg.permission() == ChanACL::Enter && channel->hasEnterRestrictions.load()) {
			Log::log(Log::PermissionDenied,
			         tr("Unable to %1 into %2 - Adding the respective access (password) token might grant you access.")
			             .arg(privilege, where));
		} else if (victim == self) {
			Log::log(Log::PermissionDenied, tr("You were denied %1 privileges in %2.").arg(privilege, where));
		} else {
			// %3 comes first in the English text, but it is filled by the third argument, the
			// victim.
			Log::log(Log::PermissionDenied, tr("%3 was denied %1 privileges in %2.")
			                                    .arg(privilege, where, Log::formatClientUser(victim, Log::SpanTarget)));
		}
		return;
	}
	case PalvorProto::PermissionDenied::SuperUser:
		Log::log(Log::PermissionDenied, tr("Denied: Cannot modify SuperUser."));
		return;
	case PalvorProto::PermissionDenied::ChannelName:
		Log::log(Log::PermissionDenied, tr("Denied: Invalid channel name."));
		return;
	case PalvorProto::PermissionDenied::TextTooLong:
		Log::log(Log::PermissionDenied, tr("Denied: Text message too long."));
		return;
	case PalvorProto::PermissionDenied::H9K:
		// Nothing at all is logged for this type unless the global easterEggTriggered flag is set.
		if (g_globalState->easterEggTriggered) {
			replyAsTheShipsComputer();
		}
		return;
	case PalvorProto::PermissionDenied::TemporaryChannel:
		Log::log(Log::PermissionDenied, tr("Denied: Operation not permitted in temporary channel."));
		return;
	case PalvorProto::PermissionDenied::UserName:
		// Names and reasons from the server are HTML-escaped because the log text is HTML.
		if (msg.has_name()) {
			Log::log(Log::PermissionDenied,
			         tr("Invalid username: %1.").arg(QString::fromStdString(msg.name()).toHtmlEscaped()));
		} else {
			Log::log(Log::PermissionDenied, tr("Invalid username."));
		}
		return;
	case PalvorProto::PermissionDenied::ChannelFull:
		Log::log(Log::PermissionDenied, tr("Channel is full."));
		return;
	case PalvorProto::PermissionDenied::NestingLimit:
		Log::log(Log::PermissionDenied, tr("Channel nesting limit reached."));
		return;
	case PalvorProto::PermissionDenied::ChannelCountLimit:
		Log::log(Log::PermissionDenied,
		         tr("Channel count limit reached. Need to delete channels before creating new ones."));
		return;
	case PalvorProto::PermissionDenied::ChannelListenerLimit:
		Log::log(Log::PermissionDenied, tr("No more listeners allowed in this channel."));
		return;
	case PalvorProto::PermissionDenied::UserListenerLimit:
		Log::log(Log::PermissionDenied, tr("You are not allowed to listen to more channels than you currently are."));
		return;
	// Types not listed above fall back to the server's reason when one is present.
	default:
		if (msg.has_reason()) {
			Log::log(Log::PermissionDenied,
			         tr("Denied: %1.").arg(QString::fromStdString(msg.reason()).toHtmlEscaped()));
		} else {
			Log::log(Log::PermissionDenied, tr("Permission denied."));
		}
		return;
	}
}

void MainWindow::replyAsTheShipsComputer() {
	// Forces one spoken line. Deafness is turned off, TTS on, and for PermissionDenied the TTS
	// flag is added and the sound-file flag removed; the three settings are restored after the
	// single log call. Example: flags holding only FlagSoundfile become FlagTts for that call,
	// then go back to FlagSoundfile.
	Settings &settings = g_globalState->settings;
	const bool deaf = settings.deaf;
	const bool tts = settings.enable_tts;
	const int flags = settings.messageFlags.value(Log::PermissionDenied);
	settings.deaf = false;
	settings.enable_tts = true;
	settings.messageFlags[Log::PermissionDenied] = (flags | Log::FlagTts) & ~Log::FlagSoundfile;
	// The user name is escaped because the log takes HTML.
	Log::log(Log::PermissionDenied,
	         QStringLiteral("I'm sorry, %1. I'm afraid I can't do that.").arg(settings.username.toHtmlEscaped()));
	settings.messageFlags[Log::PermissionDenied] = flags;
	settings.deaf = deaf;
	settings.enable_tts = tts;
	// The icon and style sheet are not restored afterwards; they stay until something else sets
	// them.
	setWindowIcon(QIcon(QStringLiteral(":/rec.svg")));
	setStyleSheet(QStringLiteral(
	    "QWidget{background-color:black;alternate-background-color:#330000;color:white;}QTextBrowser{background-image:"
	    "url(:/rec.svg);background-position:centercenter;background-clip:padding;background-origin:padding;background-"
	    "repeat:no-repeat;background-attachment:fixed;}QMenuBar::item{background:transparent;}QHeaderView::section{"
	    "background:transparent;}QTabBar::tab{background:transparent;}"));
	qWarning("Happy Easter");
}

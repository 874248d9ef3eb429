#ifndef DRENOT_MODEL_USER_H_
#define DRENOT_MODEL_USER_H_

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>

class Channel;
class User;

/// The channel a user is in (`User::channel`): a plain pointer for the GUI thread, and a counted
/// reference for every other thread. It never dangles: the channel knows who points at it, and
/// `Channel::destroy` clears every such pointer that still refers to it before it lets the channel
/// go. So a pointer read under its lock names a live channel, of which `shared()` takes a reference.
///
/// Thread rules: only the GUI thread assigns it. The GUI thread reads and dereferences it like a
/// `Channel*`. Any other thread may read the pointer value (to compare it), but dereferences only
/// what `shared()` returns, which keeps the channel alive while it is held.
class ChannelPointer {
public:
	ChannelPointer() = default;
	/// Leaves the channel's list of the pointers at it.
	~ChannelPointer();
	ChannelPointer(const ChannelPointer &) = delete;
	ChannelPointer &operator=(const ChannelPointer &) = delete;

	/// GUI thread.
	ChannelPointer &operator=(Channel *channel);

	Channel *get() const { return m_channel.load(std::memory_order_acquire); }
	operator Channel *() const { return get(); }
	Channel *operator->() const { return get(); }

	/// Any thread: a reference that keeps the channel alive, null when the user is in none or the
	/// channel is already gone.
	std::shared_ptr< Channel > shared() const;

private:
	/// GUI thread: leaves the list of the channel pointed at.
	void unlink();

	/// The pointers at the same channel form a list that the channel holds (`Channel::destroy`
	/// clears them all); linked within the pointers, so that a move allocates nothing. GUI thread.
	ChannelPointer *m_previous = nullptr;
	ChannelPointer *m_next = nullptr;
	/// Written under the pointer's lock (one of a shared set, `lockFor`).
	std::atomic< Channel * > m_channel{nullptr};

	friend class Channel;
};

/// A text that the GUI thread writes and other threads read as a copy (`ClientUser::friendName`,
/// which the connection thread reads to filter whispers).
class GuardedText {
public:
	GuardedText() = default;
	GuardedText(const GuardedText &) = delete;
	GuardedText &operator=(const GuardedText &) = delete;

	GuardedText &operator=(const QString &text);
	/// Any thread: a copy.
	QString get() const;
	operator QString() const { return get(); }
	bool isEmpty() const;

private:
	/// Guarded by the text's lock (one of a shared set, `lockFor`).
	QString m_text;
};

/// What the server says about one connected user. A base of `ClientUser`, never made
/// alone in this client.
///
/// Thread rules: the fields are the GUI thread's, which alone writes them; other threads read only
/// `session` (fixed once the user is registered), `mute`, `suppress` and `prioritySpeaker` (atomic:
/// the capture thread reads the own user's `mute` and `suppress`, the audio output
/// `prioritySpeaker`) and `channel` through `ChannelPointer::shared`.
class User {
public:
	User() = default;
	virtual ~User() = default;
	User(const User &) = delete;
	User &operator=(const User &) = delete;

	/// The server's session id; the key of the user registry.
	std::uint32_t session = 0;
	/// Registered user id on the server; -1 while not registered (a value >= 0 counts as
	/// authenticated).
	std::int32_t userId = -1;
	QString name;
	/// The comment (rich text); may be empty while `commentHash` is known.
	QString comment;
	/// SHA-1 of the comment as the server announced it.
	QByteArray commentHash;
	/// Hexadecimal SHA-1 of the user's certificate; empty without one.
	QString hash;
	/// Muted by the server or an administrator. `deaf` implies `mute` (the setters keep it so).
	std::atomic< bool > mute{false};
	bool deaf = false;
	/// Not allowed to speak in the current channel.
	std::atomic< bool > suppress{false};
	/// `selfDeaf` implies `selfMute` (the setters keep it so).
	bool selfMute = false;
	bool selfDeaf = false;
	/// Read by the audio output thread.
	std::atomic< bool > prioritySpeaker{false};
	bool recording = false;
	/// The channel the user is in; not owned.
	ChannelPointer channel;
	/// Avatar image bytes; may be empty while `textureHash` is known.
	QByteArray texture;
	QByteArray textureHash;

	/// The user sort order: names compared without regard to case, and on a tie with regard to case
	/// (code-point order). True when a comes before b.
	static bool lessThan(const User *a, const User *b);
};

#endif

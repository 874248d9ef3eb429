#ifndef DRENOT_MODEL_USER_H_
#define DRENOT_MODEL_USER_H_

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class Channel;
class User;

/// The channel a user is in (`User::channel`): a plain pointer for the GUI thread, and a counted
/// reference for every other thread. It never dangles: the channel knows who points at it, and
/// `Channel::destroy` clears every such pointer that still refers to it.
///
/// Thread rules: only the GUI thread assigns it. The GUI thread reads and dereferences it like a
/// `Channel*`. Any other thread may read the pointer value (to compare it), but dereferences only
/// what `shared()` returns, which keeps the channel alive while it is held.
class ChannelPointer {
public:
	explicit ChannelPointer(User *owner) : m_owner(owner) {}
	/// Leaves the channel's list of users that point at it.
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
	User *const m_owner;
	std::atomic< Channel * > m_channel{nullptr};
	mutable std::mutex m_lock;
	/// Guarded by m_lock.
	std::weak_ptr< Channel > m_weak;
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
	mutable std::mutex m_lock;
	QString m_text;
};

/// What the server says about one connected user. A base of `ClientUser`, never made
/// alone in this client.
///
/// Thread rules: the fields are the GUI thread's, which alone writes them; other threads read only
/// `session` (fixed once the user is registered), `prioritySpeaker` (atomic) and `channel` through
/// `ChannelPointer::shared`.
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
	bool mute = false;
	bool deaf = false;
	/// Not allowed to speak in the current channel.
	bool suppress = false;
	/// `selfDeaf` implies `selfMute` (the setters keep it so).
	bool selfMute = false;
	bool selfDeaf = false;
	/// Read by the audio output thread.
	std::atomic< bool > prioritySpeaker{false};
	bool recording = false;
	/// The channel the user is in; not owned.
	ChannelPointer channel{this};
	/// Avatar image bytes; may be empty while `textureHash` is known.
	QByteArray texture;
	QByteArray textureHash;

	/// The user sort order: names compared without regard to case, and on a tie with regard to case
	/// (code-point order). True when a comes before b.
	static bool lessThan(const User *a, const User *b);
};

#endif

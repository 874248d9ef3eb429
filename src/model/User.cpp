#include "model/User.h"

#include "model/Channel.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace {

/// The lock of a small guarded field, one of a fixed set chosen by the field's address. Every
/// user has two such fields (its channel's pointer and its friend name), each locked for a few
/// instructions: a mutex of their own would make each user 80 bytes larger.
std::mutex &lockFor(const void *field) {
	// Never destroyed: other threads may still read a user while the process ends.
	static auto *locks = new std::array< std::mutex, 64 >();
	return (*locks)[(reinterpret_cast< std::uintptr_t >(field) >> 4) % locks->size()];
}

} // namespace

ChannelPointer::~ChannelPointer() {
	unlink();
}

void ChannelPointer::unlink() {
	Channel *const channel = get();
	if (!channel) {
		return;
	}
	if (m_previous) {
		m_previous->m_next = m_next;
	} else {
		channel->m_pointers = m_next;
	}
	if (m_next) {
		m_next->m_previous = m_previous;
	}
	m_previous = nullptr;
	m_next = nullptr;
}

ChannelPointer &ChannelPointer::operator=(Channel *channel) {
	if (get() == channel) {
		return *this;
	}
	unlink();
	if (channel) {
		m_next = channel->m_pointers;
		if (m_next) {
			m_next->m_previous = this;
		}
		channel->m_pointers = this;
	}
	const std::lock_guard< std::mutex > guard(lockFor(this));
	m_channel.store(channel, std::memory_order_release);
	return *this;
}

std::shared_ptr< Channel > ChannelPointer::shared() const {
	// Under the lock the channel cannot be let go: `Channel::destroy` clears this pointer first,
	// which takes the same lock.
	const std::lock_guard< std::mutex > guard(lockFor(this));
	Channel *const channel = m_channel.load(std::memory_order_acquire);
	return channel ? channel->sharedFromThis() : std::shared_ptr< Channel >();
}

GuardedText &GuardedText::operator=(const QString &text) {
	const std::lock_guard< std::mutex > guard(lockFor(this));
	m_text = text;
	return *this;
}

QString GuardedText::get() const {
	const std::lock_guard< std::mutex > guard(lockFor(this));
	return m_text;
}

bool GuardedText::isEmpty() const {
	const std::lock_guard< std::mutex > guard(lockFor(this));
	return m_text.isEmpty();
}

bool User::lessThan(const User *a, const User *b) {
	const int folded = QString::compare(a->name, b->name, Qt::CaseInsensitive);
	if (folded != 0) {
		return folded < 0;
	}
	return QString::compare(a->name, b->name, Qt::CaseSensitive) < 0;
}

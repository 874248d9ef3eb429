#include "model/User.h"

#include "model/Channel.h"

ChannelPointer::~ChannelPointer() {
	if (Channel *channel = get()) {
		channel->m_pointedFrom.remove(m_owner);
	}
}

ChannelPointer &ChannelPointer::operator=(Channel *channel) {
	Channel *const previous = get();
	if (previous == channel) {
		return *this;
	}
	if (previous) {
		previous->m_pointedFrom.remove(m_owner);
	}
	if (channel) {
		channel->m_pointedFrom.insert(m_owner);
	}
	{
		const std::lock_guard< std::mutex > guard(m_lock);
		m_weak = channel ? channel->weak_from_this() : std::weak_ptr< Channel >();
	}
	m_channel.store(channel, std::memory_order_release);
	return *this;
}

std::shared_ptr< Channel > ChannelPointer::shared() const {
	const std::lock_guard< std::mutex > guard(m_lock);
	return m_weak.lock();
}

GuardedText &GuardedText::operator=(const QString &text) {
	const std::lock_guard< std::mutex > guard(m_lock);
	m_text = text;
	return *this;
}

QString GuardedText::get() const {
	const std::lock_guard< std::mutex > guard(m_lock);
	return m_text;
}

bool GuardedText::isEmpty() const {
	const std::lock_guard< std::mutex > guard(m_lock);
	return m_text.isEmpty();
}

bool User::lessThan(const User *a, const User *b) {
	const int folded = QString::compare(a->name, b->name, Qt::CaseInsensitive);
	if (folded != 0) {
		return folded < 0;
	}
	return QString::compare(a->name, b->name, Qt::CaseSensitive) < 0;
}

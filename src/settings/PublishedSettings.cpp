#include "settings/PublishedSettings.h"

PublishedSettings::PublishedSettings() : m_current(std::make_shared< const Settings >()) {}

void PublishedSettings::publish(const Settings &settings) {
	std::shared_ptr< const Settings > copy = std::make_shared< const Settings >(settings);
	{
		std::lock_guard< std::mutex > locker(m_lock);
		m_current.swap(copy);
	}
	// The copy replaced is released here, outside the lock, unless a reader still holds it.
}

std::shared_ptr< const Settings > PublishedSettings::current() const {
	std::lock_guard< std::mutex > locker(m_lock);
	return m_current;
}

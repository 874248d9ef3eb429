#ifndef DRENOT_SETTINGS_PUBLISHEDSETTINGS_H_
#define DRENOT_SETTINGS_PUBLISHEDSETTINGS_H_

#include "settings/Settings.h"

#include <memory>
#include <mutex>

/// The settings as the GUI thread last handed them to the threads that must not read the live
/// record (capture, playback, the connection's voice sink): an immutable copy, replaced as a whole.
/// A reader takes the copy once per frame or block and reads it without a lock, so every value of
/// that frame comes from one consistent state; a change reaches the next frame.
class PublishedSettings {
public:
	/// Holds the defaults until the first publish.
	PublishedSettings();

	PublishedSettings(const PublishedSettings &) = delete;
	PublishedSettings &operator=(const PublishedSettings &) = delete;

	/// GUI thread: copies settings; readers see the copy from their next call of current().
	void publish(const Settings &settings);
	/// Any thread: the copy published last, never null.
	std::shared_ptr< const Settings > current() const;

private:
	mutable std::mutex m_lock;
	std::shared_ptr< const Settings > m_current;
};

#endif

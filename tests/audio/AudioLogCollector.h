/*
 * Captures Qt log output for tests: construction empties a process-wide list and installs a
 * handler that appends each message to it under a static mutex, and destruction restores the
 * handler found before. Queries work on a locked copy of the list.
 */
#ifndef DRENOT_TESTS_AUDIO_AUDIOLOGCOLLECTOR_H_
#define DRENOT_TESTS_AUDIO_AUDIOLOGCOLLECTOR_H_

#include <QStringList>
#include <QtGlobal>

#include <mutex>

/// Collects the developer messages of every thread while it lives.
class AudioLogCollector {
public:
	AudioLogCollector() {
		std::lock_guard< std::mutex > lock(mutex());
		store().clear();
		m_previous = qInstallMessageHandler(&AudioLogCollector::handle);
	}
	~AudioLogCollector() { qInstallMessageHandler(m_previous); }

	QStringList messages() const {
		std::lock_guard< std::mutex > lock(mutex());
		return store();
	}
	bool contains(const QString &text) const { return count(text) > 0; }
	/// Lines that contain text.
	int count(const QString &text) const {
		int lines = 0;
		for (const QString &line : messages()) {
			lines += line.contains(text) ? 1 : 0;
		}
		return lines;
	}

private:
	// Messages are only stored, not passed to the earlier handler, so they stay off the console
	// while a collector lives.
	static void handle(QtMsgType, const QMessageLogContext &, const QString &message) {
		std::lock_guard< std::mutex > lock(mutex());
		store() << message;
	}
	static std::mutex &mutex() {
		static std::mutex m;
		return m;
	}
	static QStringList &store() {
		static QStringList s;
		return s;
	}
	QtMessageHandler m_previous;
};

#endif

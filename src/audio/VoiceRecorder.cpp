/*
 * Records voice into sound files on a thread of its own. The mixer side calls markBlockStart and
 * then addBuffer, which tags each buffer with its block's start sample and queues it under
 * m_queueLock. run sleeps on m_wakeCondition until buffers or a stop arrive, and writePending then
 * writes them, opening each file on first need and filling gaps with silence so the file keeps the
 * clock's timing. Mix-down puts every buffer in one file; otherwise each session gets its own
 * file. finish closes the files and reports.
 */
#include "audio/VoiceRecorder.h"

#include "audio/AudioOutput.h"
#include "audio/SndfileLibrary.h"
#include "audio/VoiceRoute.h"
#include "core/Timer.h"
#include "model/ModelLifetime.h"
#include "net/ServerHandler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <sndfile.h>

#include <algorithm>

namespace {

/// Servers before 1.2.3 do not show other users that one records, so nothing is written there.
constexpr std::uint64_t kFirstRecordableServer = (1ULL << 48) | (2ULL << 32) | (3ULL << 16);

// One row per recording format: the translatable menu text, the file suffix, the libsndfile format
// flags, and the words logged after the sample rate.
struct FormatInfo {
	const char *description;
	const char *extension;
	int soundFileFormat;
	const char *logWords;
};

const FormatInfo kFormats[VoiceRecorder::kFormatCount] = {
    {QT_TRANSLATE_NOOP("VoiceRecorder", ".wav - Uncompressed"), "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24,
     "hz in WAV format"},
    {QT_TRANSLATE_NOOP("VoiceRecorder", ".ogg (Vorbis) - Compressed"), "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
     "hz in OGG/Vorbis format"},
    {QT_TRANSLATE_NOOP("VoiceRecorder", ".au - Uncompressed"), "au", SF_FORMAT_AU | SF_FORMAT_FLOAT | SF_ENDIAN_CPU,
     "hz in AU format"},
    {QT_TRANSLATE_NOOP("VoiceRecorder", ".flac - Lossless compressed"), "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
     "hz in FLAC format"},
    {QT_TRANSLATE_NOOP("VoiceRecorder", ".opus - Lossy compressed"), "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS,
     "hz in OPUS format"},
    {QT_TRANSLATE_NOOP("VoiceRecorder", ".mp3 - Lossy compressed"), "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
     "hz in MP3 format"},
};

// A format number outside the table falls back to the WAV row, so every lookup returns a valid
// row.
const FormatInfo &formatInfo(int format) {
	if (format < 0 || format >= VoiceRecorder::kFormatCount) {
		return kFormats[VoiceRecorder::Wav];
	}
	return kFormats[format];
}

/// Silence is written from this one zeroed buffer.
constexpr int kSilenceChunk = 1024;

// For example, "con.wav" and "LPT3" match, while "CONSOLE" and "COM0" do not.
bool isReservedDeviceName(const QString &component) {
	// CON, PRN, AUX, NUL, COM1-9 and LPT1-9, followed by a point or the end.
	static const char *const threeLetter[] = {"CON", "PRN", "AUX", "NUL"};
	const QString upper = component.toUpper();
	auto followedByEnd = [&upper](int length) {
		return upper.size() == length || upper.at(length) == QLatin1Char('.');
	};
	for (const char *name : threeLetter) {
		if (upper.startsWith(QLatin1String(name)) && followedByEnd(3)) {
			return true;
		}
	}
	if ((upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT"))) && upper.size() >= 4) {
		const QChar digit = upper.at(3);
		if (digit >= QLatin1Char('1') && digit <= QLatin1Char('9') && followedByEnd(4)) {
			return true;
		}
	}
	return false;
}

} // namespace

RecordUser::RecordUser() {
	name = QStringLiteral("Recorder");
}

RecordUser::~RecordUser() = default;

std::shared_ptr< RecordUser > RecordUser::create() {
	return std::shared_ptr< RecordUser >(new RecordUser(),
	                                     [](RecordUser *user) { ModelLifetime::deleteOnOwnThread(user); });
}

VoiceRecorder::RecordInfo::~RecordInfo() {
	if (soundFile) {
		SndfileLibrary::get().close(soundFile);
	}
}

// m_clockStart is the zero of the sample positions that markBlockStart computes. The start date
// and time fill %date and %time in file names.
VoiceRecorder::VoiceRecorder(const Config &config)
    : m_recordUser(RecordUser::create()), m_clockStart(monotonicMicroseconds()), m_config(config),
      m_startDateTime(QDateTime::currentDateTime()) {}

VoiceRecorder::~VoiceRecorder() {
	{
		std::lock_guard< std::mutex > locker(m_sleepLock);
		m_stopRequested = true;
		m_recording.store(false);
		// Clearing the abort flag makes run drain the queued buffers, like a plain stop, before
		// the thread ends.
		m_abortRequested.store(false);
		m_wakeCondition.notify_all();
	}
	// Blocks until run has returned, so no thread still uses the members destroyed after this
	// body.
	wait();
	// The own-voice stream ends with the recorder; it keeps its reference to the user until the
	// mixer has deleted it.
	if (m_config.route) {
		if (const std::shared_ptr< AudioOutput > output = m_config.route->output()) {
			output->removeUserBuffer(m_recordUser.get());
		}
	}
}

void VoiceRecorder::markBlockStart() {
	markBlockStartAt(monotonicMicroseconds() - m_clockStart);
}

void VoiceRecorder::markBlockStartAt(std::uint64_t elapsedMicroseconds) {
	// Exact positions: whole milliseconds times whole samples per millisecond would lose 0.1
	// sample per millisecond at 44100 Hz, so the file would run ahead of the clock.
	m_blockStartSample = elapsedMicroseconds * static_cast< std::uint64_t >(m_config.sampleRate) / 1000000ULL;
}

void VoiceRecorder::addBuffer(const ClientUser *user, std::shared_ptr< float[] > samples, int sampleCount) {
	if (!m_recording.load() || !samples || sampleCount <= 0) {
		return;
	}
	// Mix-down sends everything to entry 0. Otherwise the session picks the file, and a null user
	// also lands on 0.
	const int index = m_config.mixDownMode ? 0 : static_cast< int >(user ? user->session : 0);
	{
		std::lock_guard< std::mutex > locker(m_queueLock);
		// Only the entry is made here; its file is opened on the recorder thread when its first
		// buffer is written.
		if (!m_recordInfos.contains(index)) {
			const QString name = m_config.mixDownMode ? QStringLiteral("Mixdown") : (user ? user->name : QString());
			m_recordInfos.insert(index, std::make_shared< RecordInfo >(name));
		}
		// Each buffer carries its block's start sample, so the writer can tell how much silence
		// must come before it.
		m_pendingBuffers.push_back(RecordBuffer{index, std::move(samples), sampleCount, m_blockStartSample});
	}
	m_wakeCondition.notify_all();
}

void VoiceRecorder::stop(bool force) {
	std::lock_guard< std::mutex > locker(m_sleepLock);
	m_stopRequested = true;
	m_recording.store(false);
	// Without force, run still writes what is queued. With force, run stops at its next check and
	// finish discards the rest.
	m_abortRequested.store(force);
	m_wakeCondition.notify_all();
}

bool VoiceRecorder::serverTooOld() const {
	const std::shared_ptr< ServerHandler > handler = m_config.route ? m_config.route->connection() : nullptr;
	// Recording is refused only by a connected server known to be old; with no route or no
	// connection it proceeds.
	return handler && handler->serverVersion.load() < kFirstRecordableServer;
}

QString VoiceRecorder::currentHost() const {
	const std::shared_ptr< ServerHandler > handler = m_config.route ? m_config.route->connection() : nullptr;
	// The host is fixed before the connection starts; the session is known once it is synchronised.
	return handler && handler->synchronized.load() ? handler->qsHost : QStringLiteral("Unknown");
}

void VoiceRecorder::run() {
	// A server that is too old ends the thread before any file is opened or any signal is emitted.
	if (serverTooOld()) {
		return;
	}
	const FormatInfo &format = formatInfo(m_config.recordingFormat);
	qWarning("VoiceRecorder: recording started to %s @ %d %s", qUtf8Printable(m_config.fileName), m_config.sampleRate,
	         format.logWords);

	{
		// A stop that came before the thread got here ends the recording before it starts.
		std::unique_lock< std::mutex > locker(m_sleepLock);
		if (m_stopRequested) {
			locker.unlock();
			finish();
			return;
		}
		// The check and the store happen under m_sleepLock, which stop also holds, so a stop
		// cannot slip in between them unseen.
		m_recording.store(true);
	}
	emit recording_started();

	for (;;) {
		{
			std::unique_lock< std::mutex > locker(m_sleepLock);
			bool empty;
			{
				std::lock_guard< std::mutex > queueLocker(m_queueLock);
				empty = m_pendingBuffers.empty();
			}
			// The thread sleeps only while recording is on, no abort is pending and the queue is
			// empty.
			if (m_recording.load() && !m_abortRequested.load() && empty) {
				m_wakeCondition.wait(locker);
			}
		}
		// The server version is checked on every pass, so recording ends if the connection now
		// reports a server that is too old.
		if (m_abortRequested.load() || serverTooOld()) {
			break;
		}
		// A stop without force still writes what was queued before it: addBuffer takes nothing
		// once recording is off, so one more pass empties the queue.
		const bool stopping = !m_recording.load();
		if (!writePending()) {
			// On a failed open or write, fail has already reported it. The thread ends without
			// finish, and the files are closed when their RecordInfo entries are destroyed.
			return;
		}
		if (stopping) {
			break;
		}
	}
	finish();
}

bool VoiceRecorder::writePending() {
	for (;;) {
		RecordBuffer buffer;
		RecordInfoPtr info;
		{
			std::lock_guard< std::mutex > locker(m_queueLock);
			if (m_pendingBuffers.empty()) {
				return true;
			}
			buffer = std::move(m_pendingBuffers.front());
			m_pendingBuffers.pop_front();
			// The entry is held by shared pointer so that writing happens outside the queue lock
			// while addBuffer keeps queuing.
			info = m_recordInfos.value(buffer.recordInfoIndex);
		}
		if (!info) {
			continue;
		}
		if (!openFileFor(*info)) {
			return false;
		}
		// The gap between where this buffer belongs and where the file ends. A negative gap, from
		// overlapping buffers, is written without adjustment.
		const std::int64_t missing = static_cast< std::int64_t >(buffer.absoluteStartSample) -
		                             static_cast< std::int64_t >(info->lastWrittenAbsoluteSample);
		const std::int64_t rate = m_config.sampleRate;
		bool putBack = false;
		// At 48000 Hz, gaps up to 4800 samples are ignored. A gap of 100000 writes 48000 zeros and
		// puts the buffer back. The next pass sees 52000 and does the same, and then 4000 remains,
		// below the threshold, so the buffer is written.
		if (missing > rate / 10) {
			const std::int64_t silence = std::min(missing, rate);
			static const float zeros[kSilenceChunk] = {};
			std::int64_t left = silence;
			while (left > 0) {
				const std::int64_t chunk = std::min< std::int64_t >(left, kSilenceChunk);
				if (!writeSamples(*info, zeros, chunk)) {
					return false;
				}
				left -= chunk;
			}
			info->lastWrittenAbsoluteSample += static_cast< std::uint64_t >(silence);
			if (missing > rate) {
				// The next pass writes the next second; a forced stop is seen in between.
				std::lock_guard< std::mutex > locker(m_queueLock);
				m_pendingBuffers.push_front(std::move(buffer));
				putBack = true;
			}
		}
		if (!putBack) {
			if (!writeSamples(*info, buffer.samples.get(), buffer.sampleCount)) {
				return false;
			}
			info->lastWrittenAbsoluteSample += static_cast< std::uint64_t >(buffer.sampleCount);
		}
		// An abort returns with buffers still queued; run then sees the flag and breaks to finish,
		// which drops them.
		if (m_abortRequested.load()) {
			return true;
		}
	}
}

bool VoiceRecorder::writeSamples(RecordInfo &info, const float *samples, std::int64_t count) {
	const sf_count_t written =
	    SndfileLibrary::get().writeFloat(info.soundFile, samples, static_cast< sf_count_t >(count));
	// A short write counts as a failure and stops the recording with error 3.
	if (written == static_cast< sf_count_t >(count)) {
		return true;
	}
	const QString error = QString::fromLocal8Bit(SndfileLibrary::get().strerror(info.soundFile));
	qWarning("Failed to write to file of recorder: %s", qUtf8Printable(error));
	fail(3, tr("Recorder failed to write to file for '%1'").arg(info.userName));
	return false;
}

void VoiceRecorder::fail(int code, const QString &text) {
	// Turning recording off makes addBuffer queue nothing more after a failure.
	m_recording.store(false);
	emit error(code, text);
	emit recording_stopped();
}

void VoiceRecorder::finish() {
	m_recording.store(false);
	QHash< int, RecordInfoPtr > infos;
	{
		std::lock_guard< std::mutex > locker(m_queueLock);
		// Swapping under the lock takes every entry out, so the files close without holding
		// m_queueLock.
		infos.swap(m_recordInfos);
		m_pendingBuffers.clear();
	}
	// A compressed format may hold the last data until the file is closed; a file that cannot be
	// completed is reported rather than left to look like a finished recording.
	QStringList failed;
	for (const RecordInfoPtr &info : qAsConst(infos)) {
		if (info->soundFile) {
			SNDFILE *file = info->soundFile;
			// Nulled before closing, so the RecordInfo destructor does not close the same handle
			// again.
			info->soundFile = nullptr;
			if (SndfileLibrary::get().close(file) != 0) {
				failed << info->userName;
			}
		}
	}
	infos.clear();
	if (!failed.isEmpty()) {
		qWarning("Failed to complete recorder file for: %s", qUtf8Printable(failed.join(QStringLiteral(", "))));
		emit error(3, tr("Recorder failed to write to file for '%1'").arg(failed.join(QStringLiteral(", "))));
	}
	emit recording_stopped();
	qWarning("VoiceRecorder: recording stopped");
}

bool VoiceRecorder::openFileFor(RecordInfo &info) {
	// Files open lazily, one per entry, and an open file is reused for every later buffer.
	if (info.soundFile) {
		return true;
	}
	const QString name = expandFileNameTemplate(m_config.fileName, info.userName);
	const QString candidate = firstUnusedFileName(name);
	qWarning("Recorder opens file %s", qUtf8Printable(candidate));

	const QString folder = QFileInfo(candidate).absolutePath();
	// mkpath also succeeds when the folder already exists.
	if (!QDir().mkpath(folder)) {
		qWarning("Failed to create target directory: %s", qUtf8Printable(folder));
		fail(1, tr("Recorder failed to create directory '%1'").arg(folder));
		return false;
	}

	SF_INFO soundInfo{};
	soundInfo.frames = 0;
	soundInfo.samplerate = m_config.sampleRate;
	soundInfo.channels = 1;
	soundInfo.format = soundFileFormat(m_config.recordingFormat);
	soundInfo.sections = 0;
	soundInfo.seekable = 0;
	// QFile::encodeName gives the path in the local file-system encoding that the C API expects.
	SNDFILE *file = SndfileLibrary::get().open(QFile::encodeName(candidate).constData(), SFM_WRITE, &soundInfo);
	if (!file) {
		qWarning("Failed to open file for recorder: %s", SndfileLibrary::get().strerror(nullptr));
		fail(2, tr("Recorder failed to open file '%1'").arg(candidate));
		return false;
	}
	SndfileLibrary::get().setString(file, SF_STR_TITLE, info.userName.toLocal8Bit().constData());
	const int subFormat = soundInfo.format & SF_FORMAT_SUBMASK;
	// Clipping makes libsndfile clamp out-of-range floats when it converts them; it is enabled for
	// every format except float and Vorbis.
	if (subFormat != SF_FORMAT_FLOAT && subFormat != SF_FORMAT_VORBIS) {
		SndfileLibrary::get().command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
	}
	info.soundFile = file;
	return true;
}

QString VoiceRecorder::firstUnusedFileName(const QString &name) {
	const QFileInfo info(name);
	const QString folder = info.path();
	const QString base = info.completeBaseName();
	const QString suffix = info.suffix();
	QString candidate = name;
	// For example, with "rec/a.wav" and "rec/a (1).wav" present, the result is "rec/a (2).wav".
	for (int n = 1; QFileInfo::exists(candidate); ++n) {
		candidate = folder + QLatin1Char('/') + base + QStringLiteral(" (%1).").arg(n) + suffix;
	}
	return candidate;
}

QString VoiceRecorder::expandFileNameTemplate(const QString &path, const QString &userName) const {
	// The host is read when the file opens, so %host reflects the connection at that moment rather
	// than at the start.
	return expandFileNameTemplate(path, userName, m_startDateTime, currentHost());
}

QString VoiceRecorder::expandFileNameTemplate(const QString &path, const QString &userName, const QDateTime &start,
                                              const QString &host) {
	const QList< QPair< QString, QString > > variables = {
	    {QStringLiteral("user"), userName},
	    {QStringLiteral("date"), start.date().toString(Qt::ISODate)},
	    {QStringLiteral("time"), start.time().toString(QStringLiteral("hh-mm-ss"))},
	    {QStringLiteral("host"), host},
	};
	// Expansion works per path component, and only components where a variable was replaced are
	// sanitised. A template's own folders pass through unchanged, while a '/' inside a user name
	// becomes '_'.
	QStringList components = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
	for (QString &component : components) {
		QString expanded;
		bool replaced = false;
		for (int i = 0; i < component.size(); ++i) {
			if (component.at(i) == QLatin1Char('%')) {
				bool matched = false;
				for (const auto &variable : variables) {
					// Variables are tried in list order and an unmatched % stays as written. For
					// example, "%user.wav" for user "Guest" gives "Guest.wav", and "%foo" is left
					// alone.
					if (component.midRef(i + 1, variable.first.size()) == variable.first) {
						expanded += variable.second;
						i += variable.first.size();
						matched = true;
						replaced = true;
						break;
					}
				}
				if (matched) {
					continue;
				}
			}
			expanded += component.at(i);
		}
		component = replaced ? sanitizeFileNameComponent(expanded) : expanded;
	}
	return components.join(QLatin1Char('/'));
}

QString VoiceRecorder::sanitizeFileNameComponent(const QString &component) {
	QString result = component.trimmed();
	// A component that is blank after trimming, such as an empty user name, becomes "_" so the
	// path keeps a name at that level.
	if (result.isEmpty()) {
		return QStringLiteral("_");
	}
	if (result.endsWith(QLatin1Char('.'))) {
		// A trailing point gets '_' after it; at exactly 255 characters the point itself is
		// overwritten so the length stays within the limit.
		if (result.size() == 255) {
			result[254] = QLatin1Char('_');
		} else {
			result += QLatin1Char('_');
		}
	}
	for (QChar &c : result) {
		const ushort u = c.unicode();
		// Control characters and the characters Windows forbids in file names become '_'.
		if (u < 0x20 || u == '<' || u == '>' || u == ':' || u == '"' || u == '/' || u == '\\' || u == '|' || u == '*' ||
		    u == '?') {
			c = QLatin1Char('_');
		}
	}
	if (isReservedDeviceName(result)) {
		result.prepend(QLatin1Char('_'));
	}
	// An overlong result is cut to 255 and sanitised again, because the cut can leave a trailing
	// point or space.
	if (result.size() > 255) {
		return sanitizeFileNameComponent(result.left(255));
	}
	return result;
}

QString VoiceRecorder::formatDescription(int format) {
	// The table holds untranslated texts marked with QT_TRANSLATE_NOOP; they are translated here
	// in the same context.
	return QCoreApplication::translate("VoiceRecorder", formatInfo(format).description);
}

QString VoiceRecorder::formatDefaultExtension(int format) {
	return QString::fromLatin1(formatInfo(format).extension);
}

int VoiceRecorder::soundFileFormat(int format) {
	return formatInfo(format).soundFileFormat;
}

#include "moc_VoiceRecorder.cpp"

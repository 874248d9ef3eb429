/*
 * Drives VoiceRecorder from the test thread as the mixer would. Each test calls markBlockStartAt
 * with a clock time in microseconds, then addBuffer with a block of float samples for a user, or
 * nullptr in mix-down mode, and the recorder's own thread writes the files into a temporary
 * directory. The record helper runs start, wait for recording, feed, non-forced stop and join in
 * that order. The tests then read the result back with libsndfile, or with ffprobe and soxi for
 * container details, and Reports collects the started, error and stopped signals so their order
 * can be checked. Further tests cover file-name templates, name collisions, the route's host
 * lookup, old servers and write failures.
 */
#include "audio/VoiceRecorder.h"
#include "audio/VoiceRoute.h"
#include "net/ServerHandler.h"
#include "settings/GlobalState.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <csignal>
#include <mutex>

#include <sys/resource.h>

namespace {

// Sets the session and name fields directly, so a user exists without any connection; the name is
// what %user expands to in per-user file names.
class TestUser : public ClientUser {
public:
	TestUser(std::uint32_t id, const QString &userName) {
		session = id;
		name = userName;
	}
	~TestUser() override = default;
};

/// What the recorder reported, in order, from whichever thread.
struct Reports {
	// Guards events because the connections below are direct, so the lambdas run on whichever
	// thread emits, including the recorder's worker.
	std::mutex lock;
	QStringList events;
	void add(const QString &event) {
		std::lock_guard< std::mutex > guard(lock);
		events << event;
	}
	// Returns a copy taken under the lock, so the caller can inspect it while the recorder may
	// still be emitting.
	QStringList all() {
		std::lock_guard< std::mutex > guard(lock);
		return events;
	}
	// The recorder is the context object of each connection, so the connections end when the
	// recorder is destroyed.
	void watch(VoiceRecorder &recorder) {
		QObject::connect(
		    &recorder, &VoiceRecorder::error, &recorder,
		    [this](int code, const QString &text) { add(QStringLiteral("error %1 %2").arg(code).arg(text)); },
		    Qt::DirectConnection);
		QObject::connect(
		    &recorder, &VoiceRecorder::recording_started, &recorder, [this] { add(QStringLiteral("started")); },
		    Qt::DirectConnection);
		QObject::connect(
		    &recorder, &VoiceRecorder::recording_stopped, &recorder, [this] { add(QStringLiteral("stopped")); },
		    Qt::DirectConnection);
	}
};

// Fills a new array of count samples with one value; shared_ptr<float[]> frees it with delete[]
// once every holder has let go.
std::shared_ptr< float[] > block(int count, float value) {
	std::shared_ptr< float[] > samples(new float[static_cast< std::size_t >(count)]);
	for (int i = 0; i < count; ++i) {
		samples[i] = value;
	}
	return samples;
}

// Half-scale 440 Hz sine; offset is the index of the block's first sample, so blocks made with
// offset 480*i join without a phase jump.
std::shared_ptr< float[] > sine(int count, int offset, int rate) {
	std::shared_ptr< float[] > samples(new float[static_cast< std::size_t >(count)]);
	for (int i = 0; i < count; ++i) {
		samples[i] = 0.5f * static_cast< float >(std::sin(2.0 * M_PI * 440.0 * (offset + i) / rate));
	}
	return samples;
}

/// Starts the recorder, waits until it records, runs feed, stops it without force and waits for
/// its end.
void record(VoiceRecorder &recorder, const std::function< void(VoiceRecorder &) > &feed) {
	recorder.start();
	// Polls up to 400 times 5 ms, about 2 s; isFinished ends the wait early when the thread quit
	// without ever recording, so the assertion fails at once.
	for (int i = 0; i < 400 && !recorder.isRecording() && !recorder.isFinished(); ++i) {
		QThread::msleep(5);
	}
	ASSERT_TRUE(recorder.isRecording());
	feed(recorder);
	// A non-forced stop lets the worker write everything already queued before it ends; the join
	// is bounded at 20 s.
	recorder.stop(false);
	ASSERT_TRUE(recorder.wait(20000));
}

struct SoundFile {
	SF_INFO info{};
	std::vector< float > samples;
};

// Opens the file for reading and fills info; samples holds frames*channels values. On failure it
// records a non-fatal test failure and returns no samples.
SoundFile readSound(const QString &path) {
	SoundFile result;
	SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &result.info);
	if (!file) {
		ADD_FAILURE() << "cannot read " << qPrintable(path);
		return result;
	}
	result.samples.resize(static_cast< std::size_t >(result.info.frames * result.info.channels));
	sf_read_float(file, result.samples.data(), result.info.frames);
	sf_close(file);
	return result;
}

class VoiceRecorderTest : public ::testing::Test {
protected:
	// Builds a config that writes into the temporary directory; the defaults are per-user files
	// (mixDown false), WAV and 48000 Hz.
	VoiceRecorder::Config config(const QString &name, bool mixDown = false, int format = VoiceRecorder::Wav,
	                             int rate = 48000) {
		VoiceRecorder::Config c;
		c.sampleRate = rate;
		c.fileName = dir.filePath(name);
		c.mixDownMode = mixDown;
		c.recordingFormat = format;
		return c;
	}
	QStringList files() { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

	// Removed together with its contents when the fixture ends, so every test starts with an empty
	// directory.
	QTemporaryDir dir;
};

// In mix-down mode %user becomes Mixdown, so take-%user.wav is written as take-Mixdown.wav, and
// Mixdown is also the expected title tag. The test needs both external tools, hence the skip.
TEST_F(VoiceRecorderTest, EachFormatIsAMonoFileWithRateDurationAndTitle) {
	if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty() ||
	    QStandardPaths::findExecutable(QStringLiteral("soxi")).isEmpty()) {
		GTEST_SKIP() << "ffprobe and soxi (scripts/setup) are needed";
	}
	struct Case {
		int format;
		const char *extension;
		const char *codec;
		bool title;
	};
	// Codec names are as ffprobe reports them; WAV is 24-bit little-endian PCM. AU has no codec or
	// title entry because soxi checks it instead.
	const Case cases[] = {
	    {VoiceRecorder::Wav, "wav", "pcm_s24le", true}, {VoiceRecorder::Vorbis, "ogg", "vorbis", true},
	    {VoiceRecorder::Au, "au", "", false},           {VoiceRecorder::Flac, "flac", "flac", true},
	    {VoiceRecorder::Opus, "opus", "opus", true},    {VoiceRecorder::Mp3, "mp3", "mp3", true},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(VoiceRecorder::formatDefaultExtension(c.format), QLatin1String(c.extension));
		const QString name = QStringLiteral("take-%user.") + VoiceRecorder::formatDefaultExtension(c.format);
		VoiceRecorder recorder(config(name, true, c.format));
		Reports reports;
		reports.watch(recorder);
		record(recorder, [](VoiceRecorder &r) {
			for (int i = 0; i < 150; ++i) { // 1.5 s in 10 ms blocks
				// Block i starts at i*10000 µs, and 480 samples at 48000 Hz are exactly 10 ms, so
				// the blocks abut and total 150*480 = 72000 samples.
				r.markBlockStartAt(static_cast< std::uint64_t >(i) * 10000);
				r.addBuffer(nullptr, sine(480, 480 * i, 48000), 480);
			}
		});
		// Exactly one start and one stop, with no error, for each format.
		EXPECT_EQ(reports.all(), QStringList({QStringLiteral("started"), QStringLiteral("stopped")})) << c.extension;
		const QString path = dir.filePath(QStringLiteral("take-Mixdown.") + QLatin1String(c.extension));
		ASSERT_TRUE(QFile::exists(path)) << qPrintable(files().join(QLatin1Char(' ')));

		if (c.format == VoiceRecorder::Au) {
			// ffprobe reads only big-endian AU files; sox reads both byte orders.
			auto soxi = [&path](const char *option) {
				QProcess process;
				process.start(QStringLiteral("soxi"), {QLatin1String(option), path});
				process.waitForFinished(30000);
				return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
			};
			EXPECT_EQ(soxi("-r"), QStringLiteral("48000"));
			EXPECT_EQ(soxi("-c"), QStringLiteral("1"));
			EXPECT_NEAR(soxi("-D").toDouble(), 1.5, 0.01);
			// AU is stored as 32-bit float, which is why the clipping test below expects 1.5 to
			// survive in it.
			EXPECT_EQ(soxi("-e"), QStringLiteral("Floating Point PCM"));
			EXPECT_EQ(soxi("-b"), QStringLiteral("32"));
			// Each file is removed after its checks, so the directory holds only the next format's
			// output.
			QFile::remove(path);
			continue;
		}
		QProcess probe;
		probe.start(QStringLiteral("ffprobe"),
		            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
		             QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), path});
		ASSERT_TRUE(probe.waitForFinished(30000));
		const QJsonObject json = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
		const QJsonObject stream = json.value(QStringLiteral("streams")).toArray().at(0).toObject();
		const QJsonObject format = json.value(QStringLiteral("format")).toObject();
		EXPECT_EQ(stream.value(QStringLiteral("codec_name")).toString(), QLatin1String(c.codec)) << c.extension;
		EXPECT_EQ(stream.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000")) << c.extension;
		EXPECT_EQ(stream.value(QStringLiteral("channels")).toInt(), 1) << c.extension;
		const double duration = format.value(QStringLiteral("duration")).toString().toDouble();
		// A wider tolerance than the 0.01 s used for AU.
		EXPECT_NEAR(duration, 1.5, 0.1) << c.extension;
		if (c.title) {
			QString title;
			// The title may sit in the format's or the stream's tags and in any letter case, so
			// both tag sets are searched case-insensitively; the last match wins.
			for (const QJsonObject &tags :
			     {format.value(QStringLiteral("tags")).toObject(), stream.value(QStringLiteral("tags")).toObject()}) {
				for (auto it = tags.begin(); it != tags.end(); ++it) {
					if (it.key().compare(QStringLiteral("title"), Qt::CaseInsensitive) == 0) {
						title = it.value().toString();
					}
				}
			}
			EXPECT_EQ(title, QStringLiteral("Mixdown")) << c.extension;
		}
		QFile::remove(path);
	}
}

// Integer WAV clamps 1.5 to full scale 1.0, while float AU keeps 1.5; sample 100 lies well inside
// the single 480-sample block.
TEST_F(VoiceRecorderTest, ClippingIsOnForIntegerFormatsAndOffForFloat) {
	struct Case {
		int format;
		float expected;
	};
	const Case cases[] = {{VoiceRecorder::Wav, 1.0f}, {VoiceRecorder::Au, 1.5f}};
	for (const Case &c : cases) {
		VoiceRecorder recorder(
		    config(QStringLiteral("clip.") + VoiceRecorder::formatDefaultExtension(c.format), true, c.format));
		record(recorder, [](VoiceRecorder &r) {
			r.markBlockStartAt(0);
			r.addBuffer(nullptr, block(480, 1.5f), 480);
		});
		const SoundFile sound =
		    readSound(dir.filePath(QStringLiteral("clip.") + VoiceRecorder::formatDefaultExtension(c.format)));
		ASSERT_EQ(sound.samples.size(), 480u);
		EXPECT_NEAR(sound.samples[100], c.expected, 1e-3) << c.format;
	}
}

// Alice's block starts at 0 and Bob's at 5000000 µs, so Bob's file begins with 5*48000 = 240000
// silent frames before his 480. The record user shares Bob's block start and gets the same
// padding, in a file named Recorder; Alice, at time zero, gets none.
TEST_F(VoiceRecorderTest, MultichannelFilesAreAlignedToTheStartBySilence) {
	TestUser alice(1, QStringLiteral("Alice"));
	TestUser bob(2, QStringLiteral("Bob"));
	VoiceRecorder recorder(config(QStringLiteral("%user.wav")));
	record(recorder, [&](VoiceRecorder &r) {
		r.markBlockStartAt(0);
		r.addBuffer(&alice, block(480, 0.25f), 480);
		r.markBlockStartAt(5000000);
		r.addBuffer(&bob, block(480, 0.5f), 480);
		r.addBuffer(r.getRecordUser(), block(480, 0.125f), 480);
	});
	EXPECT_EQ(files(),
	          QStringList({QStringLiteral("Alice.wav"), QStringLiteral("Bob.wav"), QStringLiteral("Recorder.wav")}));
	const SoundFile a = readSound(dir.filePath(QStringLiteral("Alice.wav")));
	EXPECT_EQ(a.info.frames, 480);
	const SoundFile b = readSound(dir.filePath(QStringLiteral("Bob.wav")));
	ASSERT_EQ(b.info.frames, 5 * 48000 + 480);
	EXPECT_EQ(b.info.channels, 1);
	// Every padding sample is zero, so the largest of the first 240000 values must be 0.
	EXPECT_EQ(*std::max_element(b.samples.begin(), b.samples.begin() + 5 * 48000), 0.0f);
	EXPECT_NEAR(b.samples[5 * 48000], 0.5f, 1e-4);
	const SoundFile own = readSound(dir.filePath(QStringLiteral("Recorder.wav")));
	EXPECT_EQ(own.info.frames, 5 * 48000 + 480);
}

// The first block covers samples 0 to 479 and the second starts at 480+gap. A gap of up to 4800
// samples (0.1 s at 48000 Hz) is closed, giving 960 frames; 4801 and 7200 are kept as silence,
// e.g. 960+4801 = 5761. A negative gap, an overlap, also gives 960.
TEST_F(VoiceRecorderTest, OnlyGapsLongerThanATenthOfASecondAreFilled) {
	struct Case {
		int gap;
		int expectedFrames;
	};
	const Case cases[] = {{3840, 960}, {4800, 960}, {4801, 960 + 4801}, {7200, 960 + 7200}, {-200, 960}};
	TestUser user(7, QStringLiteral("Gap"));
	int n = 0;
	for (const Case &c : cases) {
		// A fresh file for each case keeps the frame counts apart.
		const QString name = QStringLiteral("gap%1.wav").arg(n++);
		VoiceRecorder recorder(config(name));
		record(recorder, [&](VoiceRecorder &r) {
			r.markBlockStartAt(0);
			r.addBuffer(&user, block(480, 0.1f), 480);
			// Block positions in microseconds of the sample position 480 + gap.
			r.markBlockStartAt(static_cast< std::uint64_t >(((480 + c.gap) * 1000000LL + 47999) / 48000));
			// The time for this block is rounded up: for gap 4801, (5281*1000000+47999)/48000 =
			// 110021 µs, never earlier than sample 5281.
			r.addBuffer(&user, block(480, 0.1f), 480);
		});
		EXPECT_EQ(readSound(dir.filePath(name)).info.frames, c.expectedFrames) << "gap " << c.gap;
	}
}

// At 44100 Hz a 10 ms block is exactly 441 samples, so 300 blocks fill samples 0 to 132299, 3 s.
// The block at 3200000 µs lands at 3.2*44100 = 141120; the 8820-sample pause (200 ms) is over the
// 0.1 s threshold and is written as silence. That gives 141120+441 frames, with sample 132300 the
// first silent one and 141120 the block's first.
TEST_F(VoiceRecorderTest, PositionsAreExactSampleCountsAt44100) {
	VoiceRecorder recorder(config(QStringLiteral("cd.wav"), true, VoiceRecorder::Wav, 44100));
	record(recorder, [](VoiceRecorder &r) {
		for (int i = 0; i < 300; ++i) {
			r.markBlockStartAt(static_cast< std::uint64_t >(i) * 10000);
			r.addBuffer(nullptr, block(441, 0.1f), 441);
		}
		// After a pause of 200 ms the next block lands exactly at its clock position.
		r.markBlockStartAt(3200000);
		r.addBuffer(nullptr, block(441, 0.1f), 441);
	});
	const SoundFile sound = readSound(dir.filePath(QStringLiteral("cd.wav")));
	EXPECT_EQ(sound.info.frames, 141120 + 441);
	EXPECT_EQ(sound.samples[132300], 0.0f);
	EXPECT_NEAR(sound.samples[141120], 0.1f, 1e-4);
}

// Feeds 400 blocks as soon as recording begins, then stops without force: the expected 400*480 =
// 192000 frames show the queue is written out, and the buffer added after the stop is not counted.
TEST_F(VoiceRecorderTest, StopWithoutForceWritesWhatWasQueued) {
	VoiceRecorder recorder(config(QStringLiteral("queued.wav"), true));
	recorder.start();
	for (int i = 0; i < 400 && !recorder.isRecording(); ++i) {
		QThread::msleep(5);
	}
	for (int i = 0; i < 400; ++i) {
		recorder.markBlockStartAt(static_cast< std::uint64_t >(i) * 10000);
		recorder.addBuffer(nullptr, block(480, 0.2f), 480);
	}
	recorder.stop(false);
	recorder.addBuffer(nullptr, block(480, 0.2f), 480); // after the stop: dropped
	ASSERT_TRUE(recorder.wait(20000));
	EXPECT_EQ(readSound(dir.filePath(QStringLiteral("queued.wav"))).info.frames, 400 * 480);
}

// Stops straight after start, before the worker can have begun; twenty rounds make that ordering
// likely to occur. In every round the thread must end, not be recording, and have stopped as its
// last report.
TEST_F(VoiceRecorderTest, AStopBeforeTheThreadRunsIsNotLost) {
	for (int i = 0; i < 20; ++i) {
		VoiceRecorder recorder(config(QStringLiteral("early.wav"), true));
		Reports reports;
		reports.watch(recorder);
		recorder.start();
		recorder.stop(false);
		ASSERT_TRUE(recorder.wait(5000)) << "round " << i;
		EXPECT_FALSE(recorder.isRecording());
		// value() yields an empty string for index -1, so an empty report list fails this check
		// instead of crashing.
		EXPECT_EQ(reports.all().value(reports.all().size() - 1), QStringLiteral("stopped"));
	}
}

// With x.wav and x (1).wav taken, the next free name is x (2).wav; a name without an extension
// gets " (1)." with a trailing dot, and a free name comes back unchanged. The recorder applies the
// same rule when it opens its file.
TEST_F(VoiceRecorderTest, ExistingFilesGetANumber) {
	QFile(dir.filePath(QStringLiteral("x.wav"))).open(QIODevice::WriteOnly);
	QFile(dir.filePath(QStringLiteral("x (1).wav"))).open(QIODevice::WriteOnly);
	QFile(dir.filePath(QStringLiteral("plain"))).open(QIODevice::WriteOnly);
	EXPECT_EQ(VoiceRecorder::firstUnusedFileName(dir.filePath(QStringLiteral("x.wav"))),
	          dir.filePath(QStringLiteral("x (2).wav")));
	EXPECT_EQ(VoiceRecorder::firstUnusedFileName(dir.filePath(QStringLiteral("plain"))),
	          dir.filePath(QStringLiteral("plain (1).")));
	EXPECT_EQ(VoiceRecorder::firstUnusedFileName(dir.filePath(QStringLiteral("new.wav"))),
	          dir.filePath(QStringLiteral("new.wav")));

	VoiceRecorder recorder(config(QStringLiteral("x.wav"), true));
	// No markBlockStartAt call comes before this block, yet its 480 frames still land in the
	// numbered file.
	record(recorder, [](VoiceRecorder &r) { r.addBuffer(nullptr, block(480, 0.2f), 480); });
	EXPECT_EQ(readSound(dir.filePath(QStringLiteral("x (2).wav"))).info.frames, 480);
}

// %date, %time, %host and %user are replaced; only the exact lower-case %user is recognised, and a
// % without a variable stays. In the user value, separators, colon, wildcard and quote characters
// and tabs become _. Reserved device names such as NUL, CON in any case, with or without an
// extension, and LPT3 get a leading _, while CONSOLE and LPT10 do not. Whitespace-only becomes _,
// and a trailing dot becomes _. The colon in the template's directory and the drive prefix are
// kept.
TEST(VoiceRecorderNames, TemplateVariablesAndSanitising) {
	const QDateTime start(QDate(2026, 3, 7), QTime(9, 5, 4));
	struct Case {
		const char *path;
		const char *user;
		const char *expected;
	};
	const Case cases[] = {
	    {"/rec/%date-%time-%host-%user.wav", "Alice", "/rec/2026-03-07-09-05-04-voice.example-Alice.wav"},
	    {"/rec/%user.wav", "a/b:c", "/rec/a_b_c.wav"},
	    {"/rec/%User.wav", "x", "/rec/%User.wav"},
	    {"/r:ec/%user", "NUL", "/r:ec/_NUL"},
	    {"/rec/%user", "Con.txt", "/rec/_Con.txt"},
	    {"/rec/%user.wav", "con", "/rec/_con.wav"},
	    {"/rec/%user", "LPT3", "/rec/_LPT3"},
	    {"/rec/%user", "CONSOLE", "/rec/CONSOLE"},
	    {"/rec/%user", "LPT10", "/rec/LPT10"},
	    {"/rec/%user", "  ", "/rec/_"},
	    {"/rec/%user", "end.", "/rec/end._"},
	    {"/rec/%user", "a*b?c|d\"e<f>g\\h", "/rec/a_b_c_d_e_f_g_h"},
	    {"/rec/%user", "tab\there", "/rec/tab_here"},
	    {"/rec/100%-%user", "x", "/rec/100%-x"},
	    {"C:/rec/%host/%user", "x", "C:/rec/voice.example/x"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(VoiceRecorder::expandFileNameTemplate(QString::fromUtf8(c.path), QString::fromUtf8(c.user), start,
		                                                QStringLiteral("voice.example")),
		          QString::fromUtf8(c.expected))
		    << c.path << " / " << c.user;
	}
	// A 300-character user name is cut to 255 characters; a 255-character component that ends in a
	// dot keeps its length, the dot becoming _.
	const QString longName(300, QLatin1Char('a'));
	EXPECT_EQ(VoiceRecorder::expandFileNameTemplate(QStringLiteral("%user"), longName, start, QString()),
	          QString(255, QLatin1Char('a')));
	EXPECT_EQ(VoiceRecorder::sanitizeFileNameComponent(QString(254, QLatin1Char('b')) + QLatin1Char('.')),
	          QString(254, QLatin1Char('b')) + QLatin1Char('_'));
}

// The recorder asks the route it was given about the connection, whatever the global state holds.
TEST(VoiceRecorderHost, IsUnknownUntilTheSessionIsSynchronised) {
	// A connection needs the global state to exist; the recorder never looks there.
	GlobalState state;
	// The state is local, so the global pointer is cleared again at the end, before it would
	// dangle.
	g_globalState = &state;
	auto route = std::make_shared< VoiceRoute >();
	VoiceRecorder::Config c;
	c.fileName = QStringLiteral("/x/%host");
	c.route = route;
	VoiceRecorder recorder(c);
	// With no connection on the route, the host expands to Unknown.
	EXPECT_EQ(recorder.expandFileNameTemplate(c.fileName, QString()), QStringLiteral("/x/Unknown"));
	auto handler = std::make_shared< ServerHandler >();
	handler->qsHost = QStringLiteral("voice.example");
	route->setConnection(handler);
	// A connection alone is not enough: the host stays Unknown until the handler is marked
	// synchronized.
	EXPECT_EQ(recorder.expandFileNameTemplate(c.fileName, QString()), QStringLiteral("/x/Unknown"));
	handler->synchronized = true;
	EXPECT_EQ(recorder.expandFileNameTemplate(c.fileName, QString()), QStringLiteral("/x/voice.example"));
	// Clearing the route's connection gives Unknown again, although the handler still exists and
	// is synchronized.
	route->setConnection(nullptr);
	EXPECT_EQ(recorder.expandFileNameTemplate(c.fileName, QString()), QStringLiteral("/x/Unknown"));
	handler.reset();
	g_globalState = nullptr;
}

// With this packed server version the recorder's thread ends on its own, reports no start, error
// or stop, and writes no file, not even after the recorder is destroyed at the end of the block.
TEST_F(VoiceRecorderTest, ServersBefore123GetNothingWritten) {
	GlobalState state;
	g_globalState = &state;
	auto route = std::make_shared< VoiceRoute >();
	auto handler = std::make_shared< ServerHandler >();
	handler->serverVersion = (1ULL << 48) | (2ULL << 32) | (2ULL << 16);
	route->setConnection(handler);
	{
		VoiceRecorder::Config c = config(QStringLiteral("old.wav"), true);
		c.route = route;
		VoiceRecorder recorder(c);
		Reports reports;
		reports.watch(recorder);
		recorder.start();
		ASSERT_TRUE(recorder.wait(5000));
		EXPECT_TRUE(reports.all().isEmpty());
		EXPECT_FALSE(recorder.isRecording());
	}
	EXPECT_TRUE(files().isEmpty());
	route->setConnection(nullptr);
	handler.reset();
	g_globalState = nullptr;
}

TEST_F(VoiceRecorderTest, FilesThatCannotBeMadeEndTheRecordingWithTheirError) {
	// blocker is a plain file, so a directory beneath it cannot be created.
	QFile(dir.filePath(QStringLiteral("blocker"))).open(QIODevice::WriteOnly);
	struct Case {
		QString name;
		int rate;
		int format;
		QString expected;
	};
	const QList< Case > cases = {
	    {QStringLiteral("blocker/sub/x.wav"), 48000, VoiceRecorder::Wav,
	     QStringLiteral("error 1 Recorder failed to create directory '%1'").arg(dir.filePath("blocker/sub"))},
	    // Opus takes no 44100 Hz stream, so libsndfile refuses to open the file.
	    {QStringLiteral("odd.opus"), 44100, VoiceRecorder::Opus,
	     QStringLiteral("error 2 Recorder failed to open file '%1'").arg(dir.filePath("odd.opus"))},
	};
	for (const Case &c : cases) {
		VoiceRecorder recorder(config(c.name, true, c.format, c.rate));
		Reports reports;
		reports.watch(recorder);
		recorder.start();
		for (int i = 0; i < 400 && !recorder.isRecording(); ++i) {
			QThread::msleep(5);
		}
		recorder.addBuffer(nullptr, block(441, 0.2f), 441);
		ASSERT_TRUE(recorder.wait(10000)) << qPrintable(c.name);
		// started comes before the numbered error, so the file is made only after recording has
		// begun; the buffer added above gives the worker a block to write.
		EXPECT_EQ(reports.all(), QStringList({QStringLiteral("started"), c.expected, QStringLiteral("stopped")}));
		EXPECT_FALSE(recorder.isRecording());
	}
}

TEST_F(VoiceRecorderTest, AFullDiskEndsTheRecordingWithAnError) {
	// A file-size limit stands in for a full disk: writes beyond it fail with EFBIG.
	struct rlimit saved {};
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
	// SIGXFSZ is ignored because by default it ends the process when a write crosses the size
	// limit; ignored, the write fails instead.
	void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
	struct rlimit limited = saved;
	// Only the soft limit is lowered, to 64 KiB, well below the roughly 288 KB the blocks need.
	limited.rlim_cur = 64 * 1024;
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

	Reports reports;
	{
		VoiceRecorder recorder(config(QStringLiteral("full.wav"), true));
		reports.watch(recorder);
		recorder.start();
		for (int i = 0; i < 400 && !recorder.isRecording(); ++i) {
			QThread::msleep(5);
		}
		for (int i = 0; i < 200; ++i) { // 2 s of 24-bit samples: about 288 KB
			recorder.markBlockStartAt(static_cast< std::uint64_t >(i) * 10000);
			recorder.addBuffer(nullptr, block(480, 0.2f), 480);
		}
		// Waits up to 5 s for the worker to notice the failed write and stop by itself; stop() is
		// never called.
		for (int i = 0; i < 1000 && recorder.isRecording(); ++i) {
			QThread::msleep(5);
		}
		EXPECT_FALSE(recorder.isRecording());
	}
	// Restored after the recorder is gone and before the assertions, so a failing ASSERT below
	// cannot leave the limit in place.
	setrlimit(RLIMIT_FSIZE, &saved);
	std::signal(SIGXFSZ, oldHandler);

	const QStringList events = reports.all();
	ASSERT_EQ(events.size(), 3) << qPrintable(events.join(QLatin1Char('|')));
	EXPECT_EQ(events[0], QStringLiteral("started"));
	// Only one error is expected although later writes would also exceed the limit; the text names
	// the Mixdown stream.
	EXPECT_EQ(events[1], QStringLiteral("error 3 Recorder failed to write to file for 'Mixdown'"));
	EXPECT_EQ(events[2], QStringLiteral("stopped"));
}

} // namespace

/*
 * Checks file-based sound playback end to end: writeWav renders a WAV from a per-frame formula
 * with libsndfile, sampleOf loads it through AudioOutputSample::loadSoundFile and builds a sample
 * for a given mixer rate, and each test then pulls fixed-size blocks with prepareSampleBuffer and
 * inspects the samples buffer, the return value and the playbackFinished signal. A return of false
 * marks the block that ran past the end. Refused files are checked through the warnings that
 * AudioLogCollector captures.
 */
#include "AudioLogCollector.h"
#include "audio/AudioOutputSample.h"
#include "audio/SoundFile.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

/// Writes a 16-bit WAV file whose sample (frame, channel) is value(frame, channel).
QString writeWav(const QTemporaryDir &dir, const QString &name, int rate, int channels, int frames,
                 const std::function< float(int, int) > &value) {
	const QString path = dir.filePath(name);
	SF_INFO info{};
	info.samplerate = rate;
	info.channels = channels;
	info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	SNDFILE *file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
	// Samples are interleaved frame by frame: in a stereo file frame 2 fills indices 4 and 5.
	std::vector< float > pcm(static_cast< std::size_t >(frames * channels));
	for (int f = 0; f < frames; ++f) {
		for (int c = 0; c < channels; ++c) {
			pcm[static_cast< std::size_t >(f * channels + c)] = value(f, c);
		}
	}
	// sf_write_float counts single samples, not frames, so the full interleaved length is passed.
	sf_write_float(file, pcm.data(), static_cast< sf_count_t >(pcm.size()));
	sf_close(file);
	return path;
}

std::unique_ptr< AudioOutputSample > sampleOf(const QString &path, bool loop, unsigned int rate = 48000) {
	SoundFile *file = AudioOutputSample::loadSoundFile(path);
	if (!file) {
		return nullptr;
	}
	return std::make_unique< AudioOutputSample >(file, 0.8f, loop, rate, 0);
}

/// Fills blocks until the sample reports its end; the number of blocks it played.
int blocksUntilEnd(AudioOutputSample &sample, unsigned int frames = 480, int limit = 1000) {
	int blocks = 0;
	while (blocks < limit && sample.prepareSampleBuffer(frames)) {
		++blocks;
	}
	// The fill that returned false is counted too, since it still plays the tail: 100 true fills
	// and then a false one give 101. When the limit stops the loop first, the result is limit plus
	// one.
	return blocks + 1;
}

TEST(SoundSample, LengthIsKeptAcrossRateConversion) {
	struct Case {
		const char *name;
		int rate;
		int channels;
	};
	// One second of tone must last one second (100 blocks of 10 ms) at the mixer rate.
	const Case cases[] = {
	    {"48000 Hz mono", 48000, 1},
	    {"44100 Hz mono", 44100, 1},
	    {"22050 Hz mono", 22050, 1},
	    {"44100 Hz stereo", 44100, 2},
	};
	QTemporaryDir dir;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The file holds c.rate frames, so it lasts one second at its own rate whatever the
		// channel count.
		const QString path = writeWav(dir, QStringLiteral("tone.wav"), c.rate, c.channels, c.rate, [&](int f, int) {
			return 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * f / c.rate);
		});
		auto sample = sampleOf(path, false);
		ASSERT_TRUE(sample);
		EXPECT_EQ(sample->stereo, c.channels == 2);
		const int blocks = blocksUntilEnd(*sample);
		// Between 100 and 102 blocks: a second at 48000 Hz in 480-frame blocks, with two blocks of
		// slack.
		EXPECT_GE(blocks, 100);
		EXPECT_LE(blocks, 102);
	}
}

TEST(SoundSample, EndPadsWithZerosAndSignalsOnce) {
	QTemporaryDir dir;
	// 700 frames of a constant: the second block holds the last 220 and then silence.
	const QString path = writeWav(dir, QStringLiteral("short.wav"), 48000, 1, 700, [](int, int) { return 0.5f; });
	auto sample = sampleOf(path, false);
	ASSERT_TRUE(sample);
	QSignalSpy finished(sample.get(), &AudioOutputSample::playbackFinished);
	// The first block takes frames 0 to 479 and more remain, so the fill reports true.
	EXPECT_TRUE(sample->prepareSampleBuffer(480));
	EXPECT_NEAR(sample->samples[479], 0.5f, 1e-3);
	// The second block gets frames 480 to 699 at indices 0 to 219, then zeros; this fill reaches
	// the end and returns false.
	EXPECT_FALSE(sample->prepareSampleBuffer(480));
	EXPECT_NEAR(sample->samples[219], 0.5f, 1e-3);
	EXPECT_EQ(sample->samples[220], 0.0f);
	EXPECT_EQ(sample->samples[479], 0.0f);
	EXPECT_EQ(finished.count(), 1);
	// A fill after the end must not emit playbackFinished again.
	sample->prepareSampleBuffer(480);
	EXPECT_EQ(finished.count(), 1);
}

TEST(SoundSample, LoopRestartsWithoutAGap) {
	QTemporaryDir dir;
	// 300 frames counting up from 0.1: a zero anywhere would be a gap at the seam.
	const QString path =
	    writeWav(dir, QStringLiteral("loop.wav"), 48000, 1, 300, [](int f, int) { return 0.1f + f * 0.002f; });
	auto sample = sampleOf(path, true);
	ASSERT_TRUE(sample);
	QSignalSpy finished(sample.get(), &AudioOutputSample::playbackFinished);
	std::vector< float > played;
	// Five blocks of 480 are 2400 frames, eight passes of the 300-frame file, so the seam is
	// crossed several times, also in the middle of a block.
	for (int block = 0; block < 5; ++block) {
		ASSERT_TRUE(sample->prepareSampleBuffer(480));
		played.insert(played.end(), sample->samples.begin(), sample->samples.begin() + 480);
	}
	for (std::size_t i = 0; i < played.size(); ++i) {
		// Index i should hold file frame i % 300, e.g. played[305] is frame 5, which is 0.11.
		ASSERT_NEAR(played[i], 0.1f + static_cast< float >(i % 300) * 0.002f, 1e-3) << "at " << i;
	}
	EXPECT_EQ(finished.count(), 0);
}

TEST(SoundSample, EmptyLoopingFileEnds) {
	QTemporaryDir dir;
	const QString path = writeWav(dir, QStringLiteral("empty.wav"), 48000, 1, 0, [](int, int) { return 0.0f; });
	auto sample = sampleOf(path, true);
	ASSERT_TRUE(sample);
	// A looping file with no frames must still report its end on the first fill.
	EXPECT_FALSE(sample->prepareSampleBuffer(480));
}

TEST(SoundSample, UnplayableFilesAreRefusedWithAReason) {
	QTemporaryDir dir;
	struct Case {
		const char *name;
		QString path;
		QString warning;
	};
	const QString three = writeWav(dir, QStringLiteral("three.wav"), 48000, 3, 100, [](int, int) { return 0.1f; });
	const QString garbage = dir.filePath(QStringLiteral("garbage.wav"));
	{
		QFile file(garbage);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("this is no sound file at all");
	}
	const Case cases[] = {
	    {"three channels", three, QStringLiteral("File %1 contains 3 Channels, only 1 or 2 are supported.").arg(three)},
	    {"missing", dir.filePath(QStringLiteral("missing.ogg")),
	     QStringLiteral("File %1 failed to open").arg(dir.filePath(QStringLiteral("missing.ogg")))},
	    {"not a sound file", garbage, QStringLiteral("AudioOutputSample: Failed to open sound-file:")},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A fresh collector per case empties the shared message list, so one case's warning can't
		// satisfy the next.
		AudioLogCollector log;
		EXPECT_EQ(AudioOutputSample::loadSoundFile(c.path), nullptr);
		EXPECT_TRUE(log.contains(c.warning)) << log.messages().join('\n').toStdString();
	}
}

TEST(SoundSample, UnusableSampleHoldsNoFileAndEndsAtOnce) {
	QTemporaryDir dir;
	const QString three = writeWav(dir, QStringLiteral("three.wav"), 48000, 3, 100, [](int, int) { return 0.1f; });
	// Built directly rather than through loadSoundFile, so the three-channel file reaches the
	// sample, which must mark itself unusable, end on its first fill and signal once.
	AudioOutputSample sample(new SoundFile(three), 1.0f, false, 48000, 0);
	EXPECT_FALSE(sample.isUsable());
	QSignalSpy finished(&sample, &AudioOutputSample::playbackFinished);
	EXPECT_FALSE(sample.prepareSampleBuffer(480));
	EXPECT_EQ(finished.count(), 1);
}

TEST(SoundSample, BuiltInSoundsPlayFromResources) {
	struct Case {
		const char *path;
		int maxBlocks;
	};
	// Cues and notifications are short; the wizard's voice sample lasts a few seconds.
	const Case cases[] = {
	    {":/on.ogg", 100},
	    {":/off.ogg", 100},
	    {":/Critical.ogg", 100},
	    {":/PermissionDenied.ogg", 100},
	    {":/SelfMutedDeafened.ogg", 100},
	    {":/ServerConnected.ogg", 100},
	    {":/ServerDisconnected.ogg", 100},
	    {":/TextMessage.ogg", 100},
	    {":/UserJoinedChannel.ogg", 100},
	    {":/UserLeftChannel.ogg", 100},
	    {":/UserMutedYouOrByYou.ogg", 100},
	    {":/UserKickedYouOrByYou.ogg", 100},
	    {":/RecordingStateChanged.ogg", 100},
	    {":/wb_male.oga", 400},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		// At 44100 Hz a 441-frame block is 10 ms, so maxBlocks 100 means under a second and 400
		// under four; more than 5 blocks means over 50 ms.
		auto sample = sampleOf(QString::fromLatin1(c.path), false, 44100);
		ASSERT_TRUE(sample);
		double peak = 0.0;
		int blocks = 0;
		while (blocks < 1000 && sample->prepareSampleBuffer(441)) {
			for (unsigned int i = 0; i < 441; ++i) {
				peak = std::max(peak, static_cast< double >(std::fabs(sample->samples[i])));
			}
			++blocks;
		}
		// Audible, not clipping, and of the expected length.
		EXPECT_GT(peak, 0.1);
		EXPECT_LT(peak, 1.0);
		EXPECT_GT(blocks, 5);
		EXPECT_LT(blocks, c.maxBlocks);
	}
}

TEST(SoundSample, VirtualIoSeeksRelativeToTheEnd) {
	QTemporaryDir dir;
	const QString path = writeWav(dir, QStringLiteral("seek.wav"), 48000, 1, 1000,
	                              [](int f, int) { return static_cast< float >(f) / 1000.0f; });
	// The file is opened directly to check seeking in frames from the end: 1000 - 10 = 990.
	SoundFile file(path);
	ASSERT_TRUE(file.isOpen());
	EXPECT_EQ(file.seek(-10, SEEK_END), 990);
	float value = 0.0f;
	EXPECT_EQ(file.read(&value, 1), 1);
	EXPECT_NEAR(value, 0.990f, 1e-3);
}

} // namespace

/*
 * Tests the level bar, the real FFT and the audio statistics window. The bar tests set the bar's
 * fields, grab it into an RGB32 image, and read pixels on the middle row at columns given by the
 * bar's own position(). This way the checks follow the bar's scale rather than fixed pixel counts.
 * The FFT test compares the half-complex output with a direct DFT computed in double precision.
 * The statistics tests open the window before or after Audio::start. They read labels through
 * text() and views through drawn(), and poll with waitFor because the window refreshes on its own
 * schedule.
 */
#include "AudioEngineTest.h"

#include "ui/audio/AudioBar.h"
#include "ui/audio/AudioStats.h"
#include "ui/audio/RealFft.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtGui/QPalette>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <complex>
#include <memory>
#include <random>

namespace {

/// A level bar drawn into an image of its own size.
struct DrawnBar {
	// The default width of 328 is the column where position(maxValue) falls, which the zone test
	// asserts.
	explicit DrawnBar(int width = 328, int height = 20) { bar.resize(width, height); }
	// Converting to RGB32 makes pixel() return opaque values that compare exactly with
	// QColor::rgb().
	QImage draw() { return bar.grab().toImage().convertToFormat(QImage::Format_RGB32); }
	AudioBar bar;
};

QColor pixel(const QImage &image, int x) {
	// The middle row stays clear of any frame drawn at the top or bottom edge.
	return QColor(image.pixel(x, image.height() / 2));
}

/// Every column of [from, to) on the middle row has the colour.
void expectZone(const QImage &image, int from, int to, const QColor &colour, const char *zone) {
	ASSERT_LT(from, to) << zone;
	// Only the first, middle and last columns are sampled; for example a range of [0, 80) checks
	// columns 0, 40 and 79. The ASSERT above rejects an empty or reversed range, which would
	// sample outside it.
	for (const int x : {from, (from + to) / 2, to - 1}) {
		EXPECT_EQ(pixel(image, x).rgb(), colour.rgb()) << zone << " at x " << x;
	}
}

class AudioBarTest : public ::testing::Test {};

TEST_F(AudioBarTest, TheZonesLieWhereTheirLevelsAreBrightUpToTheValueAndDarkBeyond) {
	const QColor below = Qt::red, inside = Qt::yellow, above = Qt::green;
	struct Case {
		const char *what;
		int value;
	} cases[] = {{"between the thresholds", 12000}, {"below both", 1000}, {"above both", 30000}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		DrawnBar drawn;
		AudioBar &bar = drawn.bar;
		bar.belowColor = below;
		bar.insideColor = inside;
		bar.aboveColor = above;
		bar.belowThreshold = 8000;
		bar.aboveThreshold = 24000;
		bar.value = c.value;
		// 40000 lies above the scale's end of 32768, the value that painting clamps to in
		// PaintingBringsTheFieldsIntoOrder.
		bar.peak = 40000; // beyond the scale: no marker
		const QImage image = drawn.draw();
		// position maps a value to its column; b and a are the threshold columns and v is the end
		// of the lit part.
		const int b = bar.position(8000), a = bar.position(24000), v = bar.position(c.value);
		const int end = bar.position(bar.maxValue);
		ASSERT_EQ(end, 328);
		// The case is chosen by the zone the value falls in. For 1000, only [0, v) is lit in the
		// below colour, and every later column shows its zone's colour darkened by darker(300).
		if (c.value < 8000) {
			expectZone(image, 0, v, below, "below, lit");
			expectZone(image, v, b, below.darker(300), "below, dark");
			expectZone(image, b, a, inside.darker(300), "inside, dark");
			expectZone(image, a, end, above.darker(300), "above, dark");
		} else if (c.value < 24000) {
			expectZone(image, 0, b, below, "below, lit");
			expectZone(image, b, v, inside, "inside, lit");
			expectZone(image, v, a, inside.darker(300), "inside, dark");
			expectZone(image, a, end, above.darker(300), "above, dark");
		} else {
			expectZone(image, 0, b, below, "below, lit");
			expectZone(image, b, a, inside, "inside, lit");
			expectZone(image, a, v, above, "above, lit");
			expectZone(image, v, end, above.darker(300), "above, dark");
		}
	}
}

// The colours and thresholds keep their defaults here. The zone limits of 2000 and 22000 in the
// test stand for those defaults: 1500 falls in below, 12000 in inside and 30000 in above.
TEST_F(AudioBarTest, ThePeakMarkerTakesTheLighterColourOfItsZone) {
	DrawnBar drawn;
	AudioBar &bar = drawn.bar;
	bar.value = 1000;
	for (const int peak : {1500, 12000, 30000}) {
		bar.peak = peak;
		const QImage image = drawn.draw();
		const QColor &zone = peak <= 2000 ? bar.belowColor : (peak <= 22000 ? bar.insideColor : bar.aboveColor);
		const int x = bar.position(peak);
		EXPECT_EQ(pixel(image, x).rgb(), zone.lighter(150).rgb()) << peak;
		// The column two to the right must differ, which shows that the marker does not spread
		// across the bar.
		EXPECT_NE(pixel(image, x + 2).rgb(), zone.lighter(150).rgb()) << peak << ": one column only";
	}
}

// Painting clamps the value into [0, 32768] and lowers a below-threshold that exceeds the
// above-threshold: 25000 over 20000 leaves both at 20000. The value then sits at 32768, so the
// above zone is lit from 20000 to the end.
TEST_F(AudioBarTest, PaintingBringsTheFieldsIntoOrder) {
	DrawnBar drawn;
	AudioBar &bar = drawn.bar;
	bar.value = 40000;
	bar.belowThreshold = 25000;
	bar.aboveThreshold = 20000;
	const QImage image = drawn.draw();
	EXPECT_EQ(bar.value, 32768) << "clamped to the scale";
	EXPECT_EQ(bar.belowThreshold, 20000);
	EXPECT_EQ(bar.aboveThreshold, 20000);
	expectZone(image, bar.position(20000), 328, bar.aboveColor, "lit to the end");
	bar.value = -5;
	drawn.draw();
	EXPECT_EQ(bar.value, 0);
}

/// Whether a column range of the image's inner rows holds both the colour and other colours.
struct Coverage {
	// matching counts the pixels of the colour, other counts the remaining pixels, and fullRow is
	// set when some row is the colour all the way across.
	int matching = 0;
	int other = 0;
	bool fullRow = false;
};

Coverage coverage(const QImage &image, int from, int to, QRgb colour) {
	Coverage result;
	// The first and last rows are left out, so the bar's border does not count as pattern.
	for (int y = 1; y < image.height() - 1; ++y) {
		bool whole = true;
		for (int x = from; x < to; ++x) {
			if (image.pixel(x, y) == colour) {
				++result.matching;
			} else {
				++result.other;
				whole = false;
			}
		}
		result.fullRow = result.fullRow || whole;
	}
	return result;
}

TEST_F(AudioBarTest, HighContrastShowsPatternsAndASolidLevelWithoutAPeak) {
	DrawnBar drawn;
	AudioBar &bar = drawn.bar;
	bar.highContrast = true;
	bar.belowThreshold = 8000;
	bar.aboveThreshold = 24000;
	bar.value = 4000;
	bar.peak = 12000;
	// The foreground is the default palette's window text colour, which high contrast mode draws
	// in.
	const QRgb foreground = QPalette().color(QPalette::WindowText).rgb();
	// The zone ranges below start and end one column inside the threshold lines, and stop two
	// columns before the end, so the lines and the edge are not counted as pattern.
	const int v = bar.position(4000), b = bar.position(8000), a = bar.position(24000), end = 328;

	QImage image = drawn.draw();
	const Coverage level = coverage(image, 1, v, foreground);
	EXPECT_EQ(level.other, 0) << "the level is solid";
	const Coverage belowZone = coverage(image, v + 1, b - 1, foreground);
	EXPECT_GT(belowZone.matching, 0) << "yellow: diagonal lines";
	EXPECT_GT(belowZone.other, 0);
	EXPECT_FALSE(belowZone.fullRow) << "diagonals, no crossing rows";
	const Coverage insideZone = coverage(image, b + 1, a - 1, foreground);
	EXPECT_EQ(insideZone.matching, 0) << "green: empty, and no peak marker in it";
	const Coverage aboveZone = coverage(image, a + 1, end - 2, foreground);
	EXPECT_GT(aboveZone.matching, 0) << "red: diagonal cross";
	EXPECT_FALSE(aboveZone.fullRow);
	for (const int x : {b, a}) {
		EXPECT_EQ(image.pixel(x, image.height() / 2), foreground) << "threshold line at " << x;
	}

	// Disabled, the zone colours are half transparent, match no substitute, and take the default
	// patterns: crossed, empty, crossed.
	bar.setEnabled(false);
	image = drawn.draw();
	// When the bar is disabled, the below zone is crossed and fills whole rows, unlike the
	// diagonals seen while it was enabled.
	EXPECT_TRUE(coverage(image, v + 1, b - 1, foreground).fullRow) << "crossed";
	EXPECT_EQ(coverage(image, b + 1, a - 1, foreground).matching, 0);
	EXPECT_TRUE(coverage(image, a + 1, end - 2, foreground).fullRow) << "crossed";
}

TEST(RealFftTest, GivesTheMagnitudesOfAPlainTransformInTheHalfComplexLayout) {
	// A fixed seed keeps the random input the same on every run.
	std::mt19937 generator(3);
	std::uniform_real_distribution< float > sample(-1.0f, 1.0f);
	float data[RealFft320::kSize];
	// forward works in place, so the untouched copy is what the direct sum uses.
	float copy[RealFft320::kSize];
	for (int i = 0; i < RealFft320::kSize; ++i) {
		copy[i] = data[i] = sample(generator);
	}
	RealFft320 fft;
	fft.forward(data);
	// In the half-complex layout, bin 0 is data[0] and the last bin is data[kSize - 1]. Every bin
	// k between them keeps its real and imaginary parts in data[2k-1] and data[2k], and its
	// magnitude is their hypot.
	for (int k = 0; k <= RealFft320::kSize / 2; ++k) {
		std::complex< double > sum = 0.0;
		for (int n = 0; n < RealFft320::kSize; ++n) {
			sum += static_cast< double >(copy[n]) * std::polar(1.0, -2.0 * M_PI * k * n / RealFft320::kSize);
		}
		double magnitude = 0.0;
		if (k == 0) {
			magnitude = std::abs(data[0]);
		} else if (k == RealFft320::kSize / 2) {
			magnitude = std::abs(data[RealFft320::kSize - 1]);
		} else {
			magnitude = std::hypot(data[2 * k - 1], data[2 * k]);
		}
		EXPECT_NEAR(magnitude, std::abs(sum), 1e-3) << "bin " << k;
	}
}

class AudioStatsTest : public AudioEngineTest {
protected:
	void TearDown() override {
		stats.reset();
		AudioEngineTest::TearDown();
	}
	void open() {
		stats = std::make_unique< AudioStats >();
		stats->setAttribute(Qt::WA_DeleteOnClose, false);
		stats->show();
	}
	// The named label must exist, because the result of findChild is used without a null check.
	QString text(const char *name) { return stats->findChild< QLabel * >(QLatin1String(name))->text(); }
	QImage drawn(const char *name) {
		return stats->findChild< QWidget * >(QLatin1String(name))
		    ->grab()
		    .toImage()
		    .convertToFormat(QImage::Format_RGB32);
	}
	// Counts the pixels that exactly match the colour; the callers use this to tell whether a view
	// drew a given trace.
	static int countColour(const QImage &image, QRgb colour) {
		int count = 0;
		for (int y = 0; y < image.height(); ++y) {
			for (int x = 0; x < image.width(); ++x) {
				count += image.pixel(x, y) == colour;
			}
		}
		return count;
	}
	// The checks use EXPECT, so the input is returned even when it is null or still lacks its
	// preprocessor, and a later call on it can crash the test.
	AudioInputPtr running() {
		const AudioInputPtr input = state->audioInput;
		EXPECT_TRUE(input);
		EXPECT_TRUE(waitFor([&input] { return input && input->hasPreprocessor(); }));
		return input;
	}

	std::unique_ptr< AudioStats > stats;
};

TEST_F(AudioStatsTest, WithoutAudioOnlyTheCaptionsShowAndTheEchoGroupStaysAsDecidedAtOpening) {
	state->settings.echo_cancel_mode = EchoCancelMode::SpeexMixedChannel;
	state->settings.output_system = QStringLiteral("WASAPI");
	open();
	EXPECT_EQ(stats->windowTitle(), QStringLiteral("Audio Statistics"));
	EXPECT_TRUE(text("qlMicLevel").isEmpty());
	EXPECT_EQ(text("qliMicLevel"), QStringLiteral("Peak microphone level"));
	// The echo group is hidden because no audio runs when the window opens. The check after
	// Audio::start shows that the window does not reconsider this later.
	EXPECT_FALSE(stats->findChild< QGroupBox * >(QStringLiteral("qgbEcho"))->isVisible());
	// An echo view that was never fed draws none of the colour that the line of echo taps uses.
	EXPECT_EQ(countColour(drawn("aewEcho"), qRgb(255, 0, 255)), 0);

	Audio::start();
	running();
	EXPECT_TRUE(waitFor([this] { return !text("qlMicLevel").isEmpty(); })) << "the next refresh fills the figures";
	EXPECT_FALSE(stats->findChild< QGroupBox * >(QStringLiteral("qgbEcho"))->isVisible());
}

TEST_F(AudioStatsTest, TheFiguresFollowTheSpokenSentencesOfTheMicrophone) {
	if (!canSpeak()) {
		GTEST_SKIP() << "espeak-ng and sox are not installed (scripts/setup installs them)";
	}
	const QString speech = speechFile();
	ASSERT_FALSE(speech.isEmpty());
	env.set("DRENOT_AUDIO_CAPTURE_FILE", speech.toUtf8());
	Settings &settings = state->settings;
	settings.echo_cancel_mode = EchoCancelMode::SpeexMixedChannel;
	settings.input_system = QStringLiteral("WASAPI");
	settings.output_system = QStringLiteral("WASAPI");
	settings.vad_mode = Settings::VadMode::SignalToNoise;
	settings.vad_min = 0.3f;
	settings.vad_max = 0.6f;
	Audio::start();
	const AudioInputPtr input = running();
	ASSERT_TRUE(waitFor([&input] { return input->hasEchoCanceller(); })) << "once the speakers' stream is open";
	open();
	EXPECT_TRUE(stats->findChild< QGroupBox * >(QStringLiteral("qgbEcho"))->isVisible()) << "echo is cancelled";

	// Each refresh must keep the fixed formats: a level such as "-23.45 dB" and a percentage with
	// three digits such as "087%".
	const QRegularExpression level(QStringLiteral("^-?\\d{2}\\.\\d{2} dB$"));
	const QRegularExpression percent(QStringLiteral("^\\d{3}%$"));
	double speechSum = 0.0, pauseSum = 0.0;
	int speechCount = 0, pauseCount = 0, barMaximum = 0;
	QElapsedTimer timer;
	timer.start();
	// Over 9 seconds, polled every 50 ms, each sample above -35 dB counts as speech and each below
	// -45 dB as a pause. Samples in between are ignored, so that neither average is blurred.
	while (timer.elapsed() < 9000) {
		spin(50);
		const QString mic = text("qlMicLevel");
		const QString probability = text("qlSpeechProb");
		ASSERT_TRUE(level.match(mic).hasMatch()) << qPrintable(mic);
		ASSERT_TRUE(percent.match(probability).hasMatch()) << qPrintable(probability);
		ASSERT_TRUE(level.match(text("qlSignalLevel")).hasMatch());
		const double decibels = mic.section(QLatin1Char(' '), 0, 0).toDouble();
		const int chance = probability.left(3).toInt();
		if (decibels > -35.0) {
			speechSum += chance;
			++speechCount;
		} else if (decibels < -45.0) {
			pauseSum += chance;
			++pauseCount;
		}
		barMaximum = std::max(barMaximum, stats->findChild< AudioBar * >(QStringLiteral("abSpeech"))->value);
	}
	ASSERT_GT(speechCount, 20);
	ASSERT_GT(pauseCount, 20);
	const double inSpeech = speechSum / speechCount, inPauses = pauseSum / pauseCount;
	// Speech must raise the average speech probability by at least 20 points over the pauses.
	EXPECT_GT(inSpeech, inPauses + 20.0) << "speech " << inSpeech << "%, pauses " << inPauses << "%";
	EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}\\.\\d{3}$")).match(text("qlMicSNR")).hasMatch())
	    << qPrintable(text("qlMicSNR"));
	EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{3}%$")).match(text("qlMicVolume")).hasMatch());
	EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}\\.\\d kbit/s$")).match(text("qlBitrate")).hasMatch());
	auto *bar = stats->findChild< AudioBar * >(QStringLiteral("abSpeech"));
	// The thresholds are the VAD limits scaled to 32767 and rounded: 0.3 gives about 9830 and 0.6
	// about 19660.
	EXPECT_EQ(bar->belowThreshold, static_cast< int >(0.3f * 32767.0f + 0.5f));
	EXPECT_EQ(bar->aboveThreshold, static_cast< int >(0.6f * 32767.0f + 0.5f));
	EXPECT_GT(barMaximum, bar->aboveThreshold) << "the speech reaches the speech zone";

	// The views draw the spectrum and noise estimate, and the echo filter with its line of taps.
	const QImage noise = drawn("anwNoise");
	EXPECT_GT(countColour(noise, qRgb(0, 0, 255)), 50) << "the noise estimate";
	EXPECT_GT(countColour(noise, qRgb(255, 0, 0)), 10) << "the spectrum";
	const QImage echo = drawn("aewEcho");
	std::vector< int > taps;
	ASSERT_TRUE(input->readEchoImpulseResponse(taps));
	// 5760 taps are 18 rows of 320.
	EXPECT_EQ(taps.size(), 5760u) << "18 rows of 320 taps";
	int magentaRows = 0;
	for (int y = 0; y < echo.height(); ++y) {
		int count = 0;
		for (int x = 0; x < echo.width(); ++x) {
			count += echo.pixel(x, y) == qRgb(255, 0, 255);
		}
		// A row counts when more than a quarter of its pixels are the tap-line colour.
		magentaRows += count > echo.width() / 4;
	}
	EXPECT_GE(magentaRows, 1) << "the line of the first taps runs across";
}

TEST_F(AudioStatsTest, TheDoublePushIntervalIsShownInMillisecondsUpToOneSecond) {
	Audio::start();
	running();
	open();
	const struct {
		std::uint64_t interval;
		const char *shown;
	} cases[] = {{1000000, "1000 ms"}, {1000001, ">1000 ms"}, {999999, "0999 ms"}, {42000, "0042 ms"}};
	for (const auto &c : cases) {
		state->pushToTalkInterval = c.interval;
		EXPECT_TRUE(waitFor([&] { return text("qlDoublePush") == QLatin1String(c.shown); }))
		    << c.interval << ": " << qPrintable(text("qlDoublePush"));
	}
}

} // namespace

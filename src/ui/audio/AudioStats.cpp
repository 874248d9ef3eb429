/*
 * Builds the audio statistics window and its two graph widgets, all of which fetch their data from
 * the capture held in the global state each time they run. A 50 ms timer named Tick drives
 * on_Tick_timeout, which reads the capture's levels and preprocessor figures into the labels and
 * the speech bar, then asks the noise and echo widgets to repaint. Each of those widgets fetches
 * its own copy of the figures in paintEvent. When no capture runs, every reader returns early: the
 * labels keep their last text, the noise graph shows only its background and the echo graph stays
 * black. buildForm creates every widget the tick touches, so it must run before connectSlotsByName
 * and before the first tick.
 */
#include "ui/audio/AudioStats.h"

#include "audio/AudioInput.h"
#include "branding/Branding.h"
#include "settings/GlobalState.h"
#include "ui/audio/AudioBar.h"
#include "ui/audio/AudioLevels.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtGui/QPolygonF>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Yields a null pointer both when there is no global state and when it holds no capture, so each
// caller needs only one null check. A non-null result also proves that g_globalState exists.
AudioInputPtr runningInput() {
	return g_globalState ? g_globalState->audioInput : AudioInputPtr();
}

/// The colour of one echo-filter weight: dark to full blue, then through cyan towards white.
QColor echoColour(float strength) {
	// Worked values: 0.25 gives blue 0.5, 0.75 gives full blue with green 0.5, and anything above
	// 1 is clamped to one pale cyan.
	if (strength < 0.5f) {
		return QColor::fromRgbF(0.0, 0.0, 2.0 * strength);
	}
	if (strength <= 1.0f) {
		return QColor::fromRgbF(0.0, 2.0 * (strength - 0.5), 1.0);
	}
	return QColor::fromRgbF(0.5, 1.0, 1.0);
}

} // namespace

AudioEchoWidget::AudioEchoWidget(QWidget *parent) : QWidget(parent) {}

void AudioEchoWidget::paintEvent(QPaintEvent *) {
	QPainter paint(this);
	// Scaling by the widget's size makes every coordinate below a fraction of the unit square, so
	// the drawing follows any resize.
	paint.scale(width(), height());
	paint.fillRect(QRectF(0.0, 0.0, 1.0, 1.0), Qt::black);

	const AudioInputPtr input = runningInput();
	// The black fill above is all that remains when no capture runs or it gives no echo response.
	if (!input || !input->readEchoImpulseResponse(m_response)) {
		return;
	}
	const std::size_t taps = m_response.size();
	// Only whole rows of kSize taps are drawn as weights; a remainder shorter than a row is never
	// transformed. With fewer than kSize taps, rows is zero and the weight loops draw nothing.
	const int rows = static_cast< int >(taps / RealFft320::kSize);
	m_weights.resize(taps);
	for (int row = 0; row < rows; ++row) {
		float *block = &m_weights[static_cast< std::size_t >(row) * RealFft320::kSize];
		const int *source = &m_response[static_cast< std::size_t >(row) * RealFft320::kSize];
		for (int i = 0; i < RealFft320::kSize; ++i) {
			// Each row is copied into its own slice of m_weights, scaled down by 320 and
			// transformed in place, so m_response stays intact for the line drawn afterwards.
			block[i] = static_cast< float >(source[i]) / 320.0f;
		}
		m_fft.forward(block);
	}

	const float rowHeight = 1.0f / static_cast< float >(rows);
	for (int row = 0; row < rows; ++row) {
		const float *block = &m_weights[static_cast< std::size_t >(row) * RealFft320::kSize];
		// Bin 0 is skipped, so the leftmost column, one 160th of the width, stays black. The real
		// and imaginary parts of each bin are read at 2*bin-1 and 2*bin of the transformed block.
		for (int bin = 1; bin < RealFft320::kSize / 2; ++bin) {
			const float re = block[2 * bin - 1];
			const float im = block[2 * bin];
			// The magnitude over 65536 picks the colour: a magnitude of 32768 gives 0.5, the point
			// where blue is full and cyan begins.
			const float strength = std::sqrt(re * re + im * im) / 65536.0f;
			paint.fillRect(QRectF(bin * 0.00625f, static_cast< float >(row) * rowHeight, 0.00625f, rowHeight),
			               echoColour(strength));
		}
	}

	// The first taps as a line; a tap of 100 full-scale samples either way reaches an edge.
	const int points = static_cast< int >(std::min< std::size_t >(taps, 640));
	QPolygonF line;
	line.reserve(points);
	for (int i = 0; i < points; ++i) {
		// Each of up to 640 points takes one 640th of the width, so 640 taps span it exactly.
		line << QPointF(i * 0.0015625f,
		                0.5f + static_cast< float >(m_response[static_cast< std::size_t >(i)]) * 1.5259255e-7f);
	}
	QPen pen(QColor::fromRgbF(1.0, 0.0, 1.0));
	pen.setWidth(0);
	// A cosmetic pen of width 0 stays one pixel wide. Without it, the unit-square scale above
	// would stretch the stroke along with the widget.
	pen.setCosmetic(true);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	paint.setPen(pen);
	paint.drawPolyline(line);
}

AudioNoiseWidget::AudioNoiseWidget(QWidget *parent) : QWidget(parent) {}

void AudioNoiseWidget::paintEvent(QPaintEvent *) {
	QPainter paint(this);
	paint.fillRect(rect(), QPalette().color(QPalette::Window));

	const AudioInputPtr input = runningInput();
	int gain = 0;
	// Returning on an empty spectrum also keeps sx below from dividing by zero.
	if (!input || !input->readPreprocessorFigures(m_spectrum, m_noise, gain) || m_spectrum.empty()) {
		return;
	}
	const int bins = static_cast< int >(m_spectrum.size());
	const float sx = static_cast< float >(width() - 1) / static_cast< float >(bins);
	const float sy = static_cast< float >(height() - 1);
	// Maps a power to a height through its fourth root: a root of 1 sits on the bottom edge, and
	// the graph tops out at a root of about 11.9 (1 + 32768/3000). For a power of 10000 the root
	// is 10, giving (10-1)*3000/32768 ≈ 0.82 and a y of about 0.18 of sy from the top. Negative
	// powers count as zero.
	auto y = [sy](int power) {
		const float root = std::sqrt(std::sqrt(static_cast< float >(std::max(0, power))));
		return (1.0 - std::min((root - 1.0) * 3000.0 / 32768.0, 1.0)) * sy;
	};

	// The noise estimate is closed into an area by starting and ending at the bottom-left corner
	// and dropping to the bottom-right after the last bin, so the blue fill reaches the bottom
	// edge.
	QPolygonF estimate;
	estimate << QPointF(0.0, height() - 1);
	for (int i = 0; i < bins; ++i) {
		estimate << QPointF(i * sx, y(m_noise[static_cast< std::size_t >(i)]));
	}
	estimate << QPointF(width() - 1, height() - 1) << QPointF(0.0, height() - 1);
	paint.setPen(Qt::blue);
	paint.setBrush(Qt::blue);
	paint.drawPolygon(estimate, Qt::OddEvenFill);

	// Drawn after the fill, so the red signal line stays visible where it runs inside the noise
	// area.
	QPolygonF spectrum;
	for (int i = 0; i < bins; ++i) {
		spectrum << QPointF(i * sx, y(m_spectrum[static_cast< std::size_t >(i)]));
	}
	paint.setPen(Qt::red);
	paint.drawPolyline(spectrum);
}

AudioStats::AudioStats(QWidget *parent) : QDialog(parent) {
	// The dialog is deleted when closed, so each opening builds a fresh window and timer.
	setAttribute(Qt::WA_DeleteOnClose);
	tickTimer = new QTimer(this);
	// The object name ties the timer's timeout to on_Tick_timeout through connectSlotsByName
	// below; renaming either one stops the refresh.
	tickTimer->setObjectName(QStringLiteral("Tick"));
	// Starting before the connection loses no tick, since a timeout is only delivered once the
	// event loop runs again.
	tickTimer->start(50);
	// buildForm has to run before the first on_Tick_timeout call, which writes to the labels it
	// creates.
	buildForm();
	QMetaObject::connectSlotsByName(this);

	// Whether echo is cancelled is known only while a capture runs; the group stays as decided now.
	const AudioInputPtr input = runningInput();
	qgbEcho->setVisible(input && input->hasEchoCanceller());

	talkingShown = false;
	abSpeech->peak = -1;
	abSpeech->belowColor = Qt::red;
	abSpeech->insideColor = Qt::yellow;
	abSpeech->aboveColor = Qt::green;
	// High contrast is read once here, so a change of the setting takes effect the next time the
	// window opens.
	abSpeech->highContrast = g_globalState && g_globalState->settings.high_contrast_mode;
	// Fills the labels at once instead of leaving them empty for the first 50 ms.
	on_Tick_timeout();
}

AudioStats::~AudioStats() = default;

void AudioStats::buildForm() {
	setObjectName(QStringLiteral("AudioStats"));
	resize(598, 548);
	setWindowTitle(tr("Audio Statistics"));

	// Creates a group box owned by the dialog and names it; the layouts at the end of buildForm
	// place it.
	auto group = [this](QGroupBox *&box, const char *name, const QString &title) {
		box = new QGroupBox(title, this);
		box->setObjectName(QLatin1String(name));
	};
	// Adds a caption and a value label in columns 0 and 1 of the given grid row. The value is
	// plain text, so the formatted figures are never read as markup, and the caption is its buddy
	// for keyboard access.
	auto row = [](QGroupBox *box, QGridLayout *grid, int line, const char *captionName, const QString &caption,
	              QLabel *&value, const char *valueName, const QString &toolTip, const QString &whatsThis) {
		auto *label = new QLabel(caption, box);
		label->setObjectName(QLatin1String(captionName));
		value = new QLabel(box);
		value->setObjectName(QLatin1String(valueName));
		value->setTextFormat(Qt::PlainText);
		value->setToolTip(toolTip);
		value->setWhatsThis(whatsThis);
		label->setBuddy(value);
		grid->addWidget(label, line, 0);
		grid->addWidget(value, line, 1);
	};

	const QString levelHelp =
	    tr("This shows the peak power in the last frame (20 ms), and is the same measurement as you would usually "
	       "find displayed as \"input power\". Please disregard this and look at <b>Microphone power</b> instead, "
	       "which is much more steady and disregards outliers.");
	group(qgbInput, "qgbInput", tr("Input Levels"));
	auto *inputGrid = new QGridLayout(qgbInput);
	row(qgbInput, inputGrid, 0, "qliMicLevel", tr("Peak microphone level"), qlMicLevel, "qlMicLevel",
	    tr("Peak power in last frame"), levelHelp);
	row(qgbInput, inputGrid, 1, "qliSpeakerLevel", tr("Peak speaker level"), qlSpeakerLevel, "qlSpeakerLevel",
	    tr("Peak power in last frame"),
	    tr("This shows the peak power of the speakers in the last frame (20 ms). Unless you are using a "
	       "multi-channel sampling method (such as ASIO) with speaker channels configured, this will be 0. If you "
	       "have such a setup configured, and this still shows 0 while you're playing audio from other programs, "
	       "your setup is not working."));
	row(qgbInput, inputGrid, 2, "qliSignalLevel", tr("Peak clean level"), qlSignalLevel, "qlSignalLevel",
	    tr("Peak power in last frame"),
	    tr("This shows the peak power in the last frame (20 ms) after all processing. Ideally, this should be -96 dB "
	       "when you're not talking. In reality, a sound studio should see -60 dB, and you should hopefully see "
	       "somewhere around -20 dB. When you are talking, this should rise to somewhere between -5 and -10 dB.<br "
	       "/>If you are using echo cancellation, and this rises to more than -15 dB when you're not talking, your "
	       "setup is not working, and you'll annoy other users with echoes."));

	group(qgbSignal, "qgbSignal", tr("Signal Analysis"));
	auto *signalGrid = new QGridLayout(qgbSignal);
	row(qgbSignal, signalGrid, 0, "qliMicVolume", tr("Microphone power"), qlMicVolume, "qlMicVolume",
	    tr("How close the current input level is to ideal"),
	    Drenot::brand(tr("This shows how close your current input volume is to the ideal. To adjust your microphone "
	                     "level, open whatever program you use to adjust the recording volume, and look at the value "
	                     "here while talking.<br /><b>Talk loud, as you would when you're upset over getting "
	                     "fragged by a noob.</b><br />Adjust the volume until this value is close to 100%, but make "
	                     "sure it doesn't go above. If it does go above, you are likely to get clipping in parts of "
	                     "your speech, which will degrade sound quality.")));
	row(qgbSignal, signalGrid, 1, "qliMicSNR", tr("Signal-To-Noise ratio"), qlMicSNR, "qlMicSNR",
	    tr("Signal-To-Noise ratio from the microphone"),
	    tr("This is the Signal-To-Noise Ratio (SNR) of the microphone in the last frame (20 ms). It shows how much "
	       "clearer the voice is compared to the noise.<br />If this value is below 1.0, there's more noise than "
	       "voice in the signal, and so quality is reduced.<br />There is no upper limit to this value, but don't "
	       "expect to see much above 40-50 without a sound studio."));
	row(qgbSignal, signalGrid, 2, "qliSpeechProb", tr("Speech Probability"), qlSpeechProb, "qlSpeechProb",
	    tr("Probability of speech"),
	    Drenot::brand(tr(
	        "This is the probability that the last frame (20 ms) was speech and not environment noise.<br />Voice "
	        "activity transmission depends on this being right. The trick with this is that the middle of a sentence "
	        "is always detected as speech; the problem is the pauses between words and the start of speech. It's "
	        "hard to distinguish a sigh from a word starting with 'h'.<br />If this is in bold font, it means "
	        "Palvor is currently transmitting (if you're connected).")));

	group(qgbConfiguration, "qgbConfiguration", tr("Configuration feedback"));
	auto *configurationGrid = new QGridLayout(qgbConfiguration);
	auto *bitrateCaption = new QLabel(tr("Current audio bitrate"), qgbConfiguration);
	bitrateCaption->setObjectName(QStringLiteral("qliBitrate"));
	qlBitrate = new QLabel(qgbConfiguration);
	qlBitrate->setObjectName(QStringLiteral("qlBitrate"));
	qlBitrate->setToolTip(tr("Bitrate of last frame"));
	qlBitrate->setWhatsThis(tr("This is the audio bitrate of the last compressed frame (20 ms), and as such will jump "
	                           "up and down as the VBR adjusts the quality. The peak bitrate can be adjusted in the "
	                           "Settings dialog."));
	bitrateCaption->setBuddy(qlBitrate);
	auto *doublePushCaption = new QLabel(tr("DoublePush interval"), qgbConfiguration);
	doublePushCaption->setObjectName(QStringLiteral("qliDoublePush"));
	qlDoublePush = new QLabel(qgbConfiguration);
	qlDoublePush->setObjectName(QStringLiteral("qlDoublePush"));
	qlDoublePush->setToolTip(tr("Time between last two Push-To-Talk presses"));
	qlDoublePush->setWhatsThis(tr("This is the time between the last two presses of the push-to-talk button."));
	doublePushCaption->setBuddy(qlDoublePush);
	auto *speechCaption = new QLabel(tr("Speech Detection"), qgbConfiguration);
	speechCaption->setObjectName(QStringLiteral("qliSpeech"));
	abSpeech = new AudioBar(qgbConfiguration);
	abSpeech->setObjectName(QStringLiteral("abSpeech"));
	abSpeech->setToolTip(tr("Current speech detection chance"));
	abSpeech->setAccessibleName(tr("Current speech detection chance"));
	abSpeech->setWhatsThis(tr("<b>This shows the current speech detection settings.</b><br />You can change the "
	                          "settings from the Settings dialog or from the Audio Wizard."));
	// In row 0 an expanding spacer in column 2 keeps the bitrate and push-to-talk figures apart.
	// In row 1 the speech bar spans columns 1 to 4, under both.
	configurationGrid->addWidget(bitrateCaption, 0, 0);
	configurationGrid->addWidget(qlBitrate, 0, 1);
	configurationGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
	configurationGrid->addWidget(doublePushCaption, 0, 3);
	configurationGrid->addWidget(qlDoublePush, 0, 4);
	configurationGrid->addWidget(speechCaption, 1, 0);
	configurationGrid->addWidget(abSpeech, 1, 1, 1, 4);

	group(qgbSpectrum, "qgbSpectrum", tr("Signal and noise power spectrum"));
	anwNoise = new AudioNoiseWidget(qgbSpectrum);
	anwNoise->setObjectName(QStringLiteral("anwNoise"));
	anwNoise->setMinimumSize(100, 60);
	anwNoise->setToolTip(tr("Power spectrum of input signal and noise estimate"));
	anwNoise->setAccessibleName(tr("Power spectrum of input signal and noise estimate"));
	anwNoise->setWhatsThis(tr("This shows the power spectrum of the current input signal (red line) and the current "
	                          "noise estimate (filled blue).<br />All amplitudes are multiplied by 30 to show the "
	                          "interesting parts (how much more signal than noise is present in each waveband).<br "
	                          "/>This is probably only of interest if you're trying to fine-tune noise conditions on "
	                          "your microphone. Under good conditions, there should be just a tiny flutter of blue at "
	                          "the bottom. If the blue is more than halfway up on the graph, you have a seriously "
	                          "noisy environment."));
	auto *spectrumLayout = new QVBoxLayout(qgbSpectrum);
	spectrumLayout->addWidget(anwNoise);

	group(qgbEcho, "qgbEcho", tr("Echo Analysis"));
	aewEcho = new AudioEchoWidget(qgbEcho);
	aewEcho->setObjectName(QStringLiteral("aewEcho"));
	aewEcho->setMinimumSize(100, 60);
	aewEcho->setToolTip(tr("Weights of the echo canceller"));
	aewEcho->setAccessibleName(tr("Weights of the echo canceller"));
	aewEcho->setWhatsThis(tr("This shows the weights of the echo canceller, with time increasing downwards and "
	                         "frequency increasing to the right.<br />Ideally, this should be black, indicating no "
	                         "echo exists at all. More commonly, you'll have one or more horizontal stripes of bluish "
	                         "color representing time delayed echo. You should be able to see the weights updated in "
	                         "real time.<br />Please note that as long as you have nothing to echo off, you won't see "
	                         "much useful data here. Play some music and things should stabilize. <br />You can "
	                         "choose to view the real or imaginary parts of the frequency-domain weights, or "
	                         "alternately the computed modulus and phase. The most useful of these will likely be "
	                         "modulus, which is the amplitude of the echo, and shows you how much of the outgoing "
	                         "signal is being removed at that time step. The other viewing modes are mostly useful to "
	                         "people who want to tune the echo cancellation algorithms.<br />Please note: If the "
	                         "entire image fluctuates massively while in modulus mode, the echo canceller fails to "
	                         "find any correlation whatsoever between the two input sources (speakers and "
	                         "microphone). Either you have a very long delay on the echo, or one of the input sources "
	                         "is configured wrong."));
	auto *echoLayout = new QVBoxLayout(qgbEcho);
	echoLayout->addWidget(aewEcho);

	// The input and signal groups sit side by side. The spectrum and echo groups get stretch 1
	// each, so they share any extra height equally while the groups above keep their size.
	auto *levels = new QHBoxLayout();
	levels->addWidget(qgbInput);
	levels->addWidget(qgbSignal);
	auto *layout = new QVBoxLayout(this);
	layout->addLayout(levels);
	layout->addWidget(qgbConfiguration);
	layout->addWidget(qgbSpectrum, 1);
	layout->addWidget(qgbEcho, 1);
}

void AudioStats::on_Tick_timeout() {
	const AudioInputPtr input = runningInput();
	int gain = 0;
	// With no capture or no figures the whole tick is skipped, so every label keeps the last text
	// it showed.
	if (!input || !input->readPreprocessorFigures(m_spectrum, m_noise, gain)) {
		return;
	}
	const bool talking = input->previousVoice();

	// %06.2f pads to six characters with two decimals: -5.3 shows as -05.30 and -20.5 as -20.50.
	qlMicLevel->setText(QString::asprintf("%06.2f dB", static_cast< double >(input->micLevel.load())));
	qlSpeakerLevel->setText(QString::asprintf("%06.2f dB", static_cast< double >(input->speakerLevel.load())));
	qlSignalLevel->setText(QString::asprintf("%06.2f dB", static_cast< double >(input->signalLevel.load())));

	// The speech band, 300 Hz to 2 kHz, of the spectrum's bins over 0 to 24 kHz.
	const auto bins = static_cast< unsigned int >(m_spectrum.size());
	// Worked example with 160 bins: start = 160*300/48000 = 1 and stop = 160*2000/48000 = 6 after
	// integer division, so bins 1 to 5 are summed. Below 24 bins, stop is 0, the loop is empty and
	// the ratio shows 0.
	const unsigned int start = bins * 300 / 48000;
	const unsigned int stop = std::min(bins, bins * 2000 / 48000);
	float signal = 0.0f;
	// Starting the noise sum above zero keeps the ratio finite when the noise estimate is all
	// zero.
	float noise = 0.0001f;
	for (unsigned int i = start; i < stop; ++i) {
		// Amplitudes, the square roots of the powers, are summed, and negative powers count as
		// zero.
		signal += std::sqrt(static_cast< float >(std::max(0, m_spectrum[i])));
		noise += std::sqrt(static_cast< float >(std::max(0, m_noise[i])));
	}
	qlMicSNR->setText(QString::asprintf("%06.3f", static_cast< double >(signal / noise)));
	// The gain is read as decibels: gain 0 shows 100%, gain 6 about 50% and gain -6 about 200%.
	const float volume = 100.0f / std::pow(10.0f, static_cast< float >(gain) / 20.0f);
	qlMicVolume->setText(QString::asprintf("%03.0f%%", static_cast< double >(volume)));
	qlSpeechProb->setText(
	    QString::asprintf("%03.0f%%", static_cast< double >(input->speechProbability.load() * 100.0f)));
	// Dividing by 1000 gives kbit/s: 40000 shows as 40.0 kbit/s.
	qlBitrate->setText(QString::asprintf(
	    "%04.1f kbit/s", static_cast< double >(static_cast< float >(input->packetBitrate.load()) / 1000.0f)));

	// The font changes only when the talking state flips, not on every 50 ms tick. talkingShown
	// starts false to match a label that has not yet been made bold.
	if (talking != talkingShown) {
		talkingShown = talking;
		QFont font = qlSpeechProb->font();
		font.setWeight(talking ? QFont::Bold : QFont::Normal);
		qlSpeechProb->setFont(font);
	}

	// g_globalState cannot be null here, because the input came from it. The interval is read as
	// microseconds: 250000 shows as 0250 ms, and anything over 1000000 shows as >1000 ms.
	const std::uint64_t interval = g_globalState->pushToTalkInterval;
	if (interval > 1000000) {
		qlDoublePush->setText(tr(">1000 ms"));
	} else {
		qlDoublePush->setText(QString::asprintf("%04llu ms", static_cast< unsigned long long >(interval / 1000)));
	}

	// The thresholds and detection mode are reread every tick, so settings changed while the
	// window is open show up at once.
	const Settings &settings = g_globalState->settings;
	abSpeech->belowThreshold = AudioLevels::fromFraction(settings.vad_min);
	abSpeech->aboveThreshold = AudioLevels::fromFraction(settings.vad_max);
	abSpeech->value = AudioLevels::speechDetection(settings.vad_mode == Settings::VadMode::SignalToNoise,
	                                               input->speechProbability.load(), input->cleanMicLevel.load());
	// The graph widgets fetch their own data when they paint, so these calls are what keep them
	// following the capture every 50 ms.
	abSpeech->update();
	anwNoise->update();
	aewEcho->update();
}

#include "moc_AudioStats.cpp"

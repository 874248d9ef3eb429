// The transmit decision for a cleaned frame: voice activity, push-to-talk, continuous mode and
// muting; the own talk state, the cue sounds and the idle actions.
#include "audio/AudioInput.h"
#include "audio/AudioInputServices.h"
#include "audio/VoiceRoute.h"
#include "model/ClientUser.h"
#include "settings/GlobalState.h"

#include <speex/speex_preprocess.h>

#include <limits>

namespace {

constexpr unsigned int kFrame = 480;
/// Untransmitted frames after which frame numbers start again from 0.
constexpr int kSilenceBeforeCounterRestart = 500;
/// The mute cue plays at most this often.
constexpr std::uint64_t kMuteCueIntervalUs = 5000000;

} // namespace

// Runs once per cleaned frame. It works out whether the frame is speech, applies the transmit mode
// and muting, and updates the own talk state and the cues. A frame is then either sent or handed
// to the silence path. One trailing frame with speech false is still sent after speech ends,
// because m_previousVoice is still true for that frame.
void AudioInput::decideAndSend(short *frame, int voiceTarget) {
	const Settings &s = settings();
	using Transmit = Settings::AudioTransmit;

	// In signal-to-noise mode the speech probability is used as it is. Otherwise the mic level is
	// mapped linearly, so 0 gives 1.0, -48 gives 0.5 and -96 gives 0.
	const float level =
	    s.vad_mode == Settings::VadMode::SignalToNoise ? speechProbability.load() : cleanMicLevel.load() / 96.0f + 1.0f;

	bool speech = false;
	// Hysteresis: a frame above vad_max starts speech, and a frame above vad_min only continues
	// it. Below that, speech holds for voice_hold frames. With voice_hold 20, the 19 frames after
	// the level drops still count as speech.
	if (level > s.vad_max || (level > s.vad_min && m_previousVoice)) {
		m_holdFrames = 0;
		speech = true;
	} else {
		// Saturates instead of overflowing during long silences.
		if (m_holdFrames < std::numeric_limits< int >::max()) {
			++m_holdFrames;
		}
		speech = m_holdFrames < s.voice_hold;
	}

	bool pushToTalk = g_globalState && g_globalState->pushToTalkCount > 0;
	if (s.transmit_mode == Transmit::Continuous) {
		speech = true;
	} else if (m_services->microphoneActivationOverwrite()) {
		speech = true;
	} else if (s.transmit_mode == Transmit::PushToTalk) {
		bool doublePush = false;
		// A double push latches transmission. This happens when the interval between the last two
		// presses, or the time since the last press, is below double_push_delay. The now >= last
		// check keeps the unsigned subtraction from wrapping.
		if (s.double_push_delay != 0 && g_globalState) {
			const std::uint64_t now = nowMicroseconds();
			const std::uint64_t last = g_globalState->lastPushToTalkTime;
			doublePush = g_globalState->pushToTalkInterval < s.double_push_delay ||
			             (now >= last && now - last < s.double_push_delay);
		}
		pushToTalk = pushToTalk || doublePush;
		speech = pushToTalk;
	} else {
		speech = speech || pushToTalk;
	}

	const unsigned int session = g_globalState ? g_globalState->sessionId.load() : 0;
	const ClientUserPtr self = session ? ClientUser::getShared(session) : ClientUserPtr();

	bool talkingWhileMuted = false;
	const bool serverMuted = s.loopMode != Settings::LoopMode::Local && self && (self->mute || self->suppress);
	const bool pushToMute = g_globalState && g_globalState->pushToMute;
	// A negative voice target counts as muted. The frame's speech decision is kept only to drive
	// the mute cue.
	if (s.mute || serverMuted || pushToMute || voiceTarget < 0) {
		talkingWhileMuted = speech;
		speech = false;
	}

	if (speech) {
		m_silentFrames = 0;
	} else if (++m_silentFrames > kSilenceBeforeCounterRestart) {
		m_frameCounter = 0;
	}

	if (self) {
		using Talk = Settings::TalkState;
		// Target 0 is plain talking. Any other non-negative target is shown as shouting.
		self->setTalking(!speech ? Talk::Passive : voiceTarget == 0 ? Talk::Talking : Talk::Shouting);
	}

	if (session != 0 && m_route->output()) {
		playCues(speech, pushToTalk);
		if (s.play_mute_cue && !pushToMute && !s.deaf && talkingWhileMuted) {
			const std::uint64_t now = nowMicroseconds();
			// Rate-limits the mute cue to one play per five seconds. A zero timestamp means it has
			// never played.
			if (m_muteCuePlayed == 0 || now - m_muteCuePlayed > kMuteCueIntervalUs) {
				m_muteCuePlayed = now;
				m_services->playSample(s.mute_cue, s.cue_volume);
				emit doMuteCue();
			}
		}
	}

	if (!speech && !m_previousVoice) {
		handleSilence();
		return;
	}

	int increment = 12;
	// Automatic gain control may only adapt while frames are being sent. handleSilence sets the
	// increment back to 0.
	speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_AGC_INCREMENT, &increment);
	if (speech && !m_previousVoice) {
		// A new run of speech asks for a fresh encoder state before its first frame is buffered.
		m_resetEncoderRequested = true;
	}
	idleTimerStart = nowMicroseconds();
	emit audioInputEncountered(frame, kFrame, 1, 48000, speech);
	bufferFrame(frame, speech, pushToTalk, voiceTarget);
}

void AudioInput::playCues(bool speech, bool pushToTalk) {
	const Settings &s = settings();
	// Cues follow push-to-talk if it is held now or was held for the previous frame, so releasing
	// the key still plays the stop cue.
	const bool pttActive = pushToTalk || m_previousPushToTalk;
	const bool cueWanted = (s.transmit_cue_when_ptt && pttActive) ||
	                       (s.transmit_cue_when_vad && s.transmit_mode == Settings::AudioTransmit::VAD && !pttActive);
	const bool startCue = speech && !m_previousVoice && cueWanted;
	const bool stopCue = !speech && m_previousVoice && cueWanted;
	// Any cue still playing is stopped before the next one starts, so at most one cue is kept in
	// m_cueSample.
	if (m_cueSample && (startCue || stopCue)) {
		m_services->stopSample(m_cueSample);
		m_cueSample = nullptr;
	}
	if (startCue) {
		m_cueSample = m_services->playSample(s.transmit_cue_start, s.cue_volume);
	} else if (stopCue) {
		m_cueSample = m_services->playSample(s.transmit_cue_stop, s.cue_volume);
	}
}

void AudioInput::handleSilence() {
	const Settings &s = settings();
	using Idle = Settings::IdleAction;
	packetBitrate = 0;

	const std::uint64_t now = nowMicroseconds();
	const std::uint64_t start = idleTimerStart.load();
	// Whole seconds since the last sent frame. A start time in the future counts as 0.
	const std::uint64_t idleSeconds = now > start ? (now - start) / 1000000 : 0;
	if (idleSeconds > s.idle_time) {
		activityState = ActivityState::Idle;
		idleTimerStart = now;
		// The idle action toggles deafen or mute through the GUI-side actions, and only if the
		// state is not already set.
		if (s.idle_action == Idle::Deafen && !s.deaf) {
			emit doDeaf();
		} else if (s.idle_action == Idle::Mute && !s.mute) {
			emit doMute();
		}
	}

	ActivityState returned = ActivityState::ReturnedFromIdle;
	// Undoes the idle action once, and only when the activity state has been switched to
	// ReturnedFromIdle. The atomic exchange makes sure only one frame does it.
	if (activityState.compare_exchange_strong(returned, ActivityState::Active)) {
		if (s.idle_action != Idle::Nothing && s.undo_idle_action_upon_activity) {
			if (s.idle_action == Idle::Deafen && s.deaf) {
				emit doDeaf();
			} else if (s.idle_action == Idle::Mute && s.mute) {
				emit doMute();
			}
		}
	}

	int increment = 0;
	speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_AGC_INCREMENT, &increment);
}

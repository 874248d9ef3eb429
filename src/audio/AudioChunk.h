#ifndef DRENOT_AUDIO_AUDIOCHUNK_H_
#define DRENOT_AUDIO_AUDIOCHUNK_H_

/// One 10 ms microphone frame (480 samples at 48 kHz) and, with echo cancellation, the speaker
/// frame that was playing when it was captured. The pointers are not owned by the chunk.
struct AudioChunk {
	short *mic = nullptr;
	/// echoFrameSize samples, or null when the frame has no speaker reference.
	short *speaker = nullptr;

	bool empty() const { return mic == nullptr; }
};

#endif

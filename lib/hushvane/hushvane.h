#ifndef HUSHVANE_H_
#define HUSHVANE_H_

/* Noise suppressor for 10 ms frames of mono speech at 48 kHz (480 samples).
 * The capture engine loads this library at run time; these three functions are its whole interface. */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define HUSHVANE_EXPORT __attribute__((visibility("default")))
#else
#define HUSHVANE_EXPORT
#endif

typedef struct HushvaneState HushvaneState;

/* A new suppressor state. The argument is reserved and must be null. Returns null when the
 * suppressor cannot be set up. */
HUSHVANE_EXPORT HushvaneState *hushvane_create(void *reserved);

/* Suppresses the noise of one frame: in holds 480 samples in the 16-bit range (as floats, not
 * scaled), out receives the 480 denoised samples clamped to -32768..32767. Returns the
 * suppressor's speech probability for the frame (0 to 1). out and in may not overlap. */
HUSHVANE_EXPORT float hushvane_process_frame_clamped(HushvaneState *state, short *out, const float *in);

/* Releases a state made by hushvane_create; null is accepted. */
HUSHVANE_EXPORT void hushvane_destroy(HushvaneState *state);

#ifdef __cplusplus
}
#endif

#endif

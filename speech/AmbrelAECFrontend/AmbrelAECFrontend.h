/* The echo canceller's linear stage behind a flat C interface: a delay
 * estimate that prealigns the playback reference and a partitioned
 * frequency-domain adaptive filter whose step sizes a small recurrent
 * controller sets. 16 kHz mono float, blocks of 128 samples.
 *
 * No exception crosses this interface: refusals are NULL, 0 or false.
 * A handle is used by one thread at a time; handles on different threads
 * run independently.
 *
 * Once confident, the delay estimate locks and is not re-estimated until
 * the next reset or priming. A change of output device changes the echo
 * path's delay, so the caller must reset the handle when it happens. */
#ifndef AMBREL_AEC_FRONTEND_H
#define AMBREL_AEC_FRONTEND_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ambrel_aec_daf ambrel_aec_daf;

/* The number of controller weights create expects (2742). */
size_t ambrel_aec_daf_weight_count(void);

/* A new handle, reset and with prealignment on, or NULL when weights is NULL,
 * count is not ambrel_aec_daf_weight_count() or memory runs out. The weights
 * are copied. */
ambrel_aec_daf* ambrel_aec_daf_create(const float* weights, size_t count);

/* Frees the handle; NULL is ignored. */
void ambrel_aec_daf_destroy(ambrel_aec_daf* handle);

/* Clears every state and the delay estimate; the prealignment setting stays. */
void ambrel_aec_daf_reset(ambrel_aec_daf* handle);

/* Turns automatic delay re-estimation while processing on or off. */
void ambrel_aec_daf_set_prealignment(ambrel_aec_daf* handle, bool enabled);

/* Resets, estimates the delay over the whole buffers and, when confident,
 * locks it for the processing that follows. Returns 1, or 0 for a NULL
 * argument or an internal failure. */
int32_t ambrel_aec_daf_prime_delay(ambrel_aec_daf* handle, const float* microphone,
                                   const float* reference, size_t count);

/* Processes count samples (a non-zero multiple of 128) and writes the
 * residual (microphone minus estimated echo) and the echo estimate. Returns
 * false, with nothing done, for a bad count or a NULL pointer. */
bool ambrel_aec_daf_process(ambrel_aec_daf* handle, const float* microphone, const float* reference,
                            size_t count, float* residual, float* echo_estimate);

/* The bulk delay applied to the reference, in samples; 0 for NULL. */
int32_t ambrel_aec_daf_current_delay_samples(const ambrel_aec_daf* handle);

/* The delay estimate's peak-to-mean ratio; 0 for NULL. */
float ambrel_aec_daf_delay_confidence(const ambrel_aec_daf* handle);

#ifdef __cplusplus
}
#endif

#endif

/* Compiled as C: the public header must stay usable from C. */
#include "AmbrelAECFrontend/AmbrelAECFrontend.h"

/* 0 when the C view of the interface behaves; otherwise the failed check. */
int ambrelCInterfaceCheck(void) {
    float weights[1] = {0.0f};
    if (ambrel_aec_daf_weight_count() != 2742) return 1;
    if (ambrel_aec_daf_create(weights, 1) != NULL) return 2;
    if (ambrel_aec_daf_current_delay_samples(NULL) != 0) return 3;
    if (ambrel_aec_daf_delay_confidence(NULL) != 0.0f) return 4;
    if (ambrel_aec_daf_process(NULL, weights, weights, 128, weights, weights)) return 5;
    if (ambrel_aec_daf_prime_delay(NULL, weights, weights, 1) != 0) return 6;
    ambrel_aec_daf_reset(NULL);
    ambrel_aec_daf_set_prealignment(NULL, true);
    ambrel_aec_daf_destroy(NULL);
    return 0;
}

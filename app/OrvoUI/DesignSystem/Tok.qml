pragma Singleton
import QtQuick
import Orvo.DesignSystem

// The colour tokens for the engine's Environment: Tok.t1, Tok.border, ...
// follow the appearance and the accessibility settings; the functions read
// the settings themselves, so bindings that call them follow too.
ColorTokens {
    environment: Environment

    // Entry (max(slot, 1) - 1) mod 8; slot 0 is the user, whose colour is
    // Tok.me.
    function speaker(slot: int): color {
        return speakers[speakerIndex(slot)];
    }

    function speakerFill(slot: int): color {
        return speakerFills[speakerIndex(slot)];
    }

    // The token named `token` at `opacity`; under reduced transparency a
    // token with solid values stays opaque.
    function alpha(token: string, opacity: real): color {
        return faded(token, opacity, Environment.colorScheme, Environment.increasedContrast,
                     Environment.reduceTransparency);
    }
}

pragma Singleton
import QtQuick
import Orvo.DesignSystem

// The colour tokens for the engine's Environment: Tok.t1, Tok.border, ...
// follow the appearance and the accessibility settings; the functions read
// the settings themselves, so bindings that call them follow too. (The one
// QML singleton of the module that imports the module: two that do make a
// cycle of the type loader, so MenuKeys imports none of the app's.)
ColorTokens {
    environment: Environment

    // Entry (max(slot, 1) - 1) mod 8; slot 0 is the user, whose colour is
    // Tok.me.
    function speaker(slot: int): color {
        return speakers[speakerIndex(slot)];
    }

    // A speaker id's colour (speakerColor): the user's is Tok.me.
    function speakerColor(speakerID: string): color {
        const slot = Indicators.speakerSlot(speakerID);
        return slot === 0 ? me : speaker(slot);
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

    // A colour given as its light and dark values, with optional
    // {light, dark} pairs for increased contrast and for reduced
    // transparency (which wins when both apply), for the few colours that
    // are no token.
    function resolve(light: color, dark: color, increased: var, solid: var): color {
        let pair = null;
        if (solid && Environment.reduceTransparency)
            pair = solid;
        else if (increased && Environment.increasedContrast)
            pair = increased;
        const isDark = Environment.colorScheme === "dark";
        if (pair)
            return isDark ? pair.dark : pair.light;
        return isDark ? dark : light;
    }
}

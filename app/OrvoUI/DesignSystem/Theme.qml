pragma Singleton
import QtQuick
import Orvo.DesignSystem

// Resolves a colour written as its light and dark values, with optional
// {light, dark} pairs for increased contrast and for reduced transparency
// (which wins when both apply), by the Environment. Every colour binding
// reads the Environment through resolve(), and the Environment announces a
// change once with every value already updated, so all colours move to
// their new values together.
QtObject {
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

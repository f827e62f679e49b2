// A hint in the other platform's key glyphs and a permission Linux lacks.
const char* hint = "\u2318K";
const char* glyph = "⌘K";
const char* permission = "System Audio Recording";

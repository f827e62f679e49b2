// QML sets objectName only from the AccessibilityID singleton: these tests
// read every .qml file of the app and fail on a quoted literal given to
// objectName. Top-level windows are no controls and keep their own names.

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

namespace fs = std::filesystem;

// Finds objectName values written as quoted literals by scanning the characters of QML source,
// without parsing the language. literalObjectNameLines blanks the comments, then walks the code
// with a stack of the types whose braces are open and a running line number; at each objectName it
// cuts out the value and puts it to holdsLiteral. literalObjectNames does this for a folder tree
// and pairs each hit with its file. The tests try the scanner on small bodies, on the app's own
// tree and on a copy with one planted literal.
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The text with comments blanked out (line breaks kept), strings kept.
std::string withoutComments(std::string_view qml) {
    // The copy keeps its length, since characters are overwritten and not removed, so line numbers
    // counted in it hold for the source too.
    std::string code(qml);
    // The quote character of the string being passed, or 0 outside one. Without it, two slashes
    // inside a string would blank the rest of its line.
    char quote = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quote) {
            if (c == '\\') {
                ++i;
            } else if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'' || c == '`') {
            quote = c;
        } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
            while (i < code.size() && code[i] != '\n') code[i++] = ' ';
        } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
            for (;
                 i < code.size() && !(code[i] == '*' && i + 1 < code.size() && code[i + 1] == '/');
                 ++i) {
                if (code[i] != '\n') code[i] = ' ';
            }
            // An unclosed comment leaves the loop with i at the end of the text, and the check
            // then prevents a write past it.
            if (i + 1 < code.size()) code[i] = code[i + 1] = ' ';
            ++i;
        }
    }
    return code;
}

// The index past the string that starts at `at`.
std::size_t pastString(const std::string& code, std::size_t at) {
    // The caller must stand on the opening quote, because that character decides which one ends
    // the string. An unclosed string runs to the end of the text.
    const char quote = code[at];
    for (std::size_t i = at + 1; i < code.size(); ++i) {
        if (code[i] == '\\') {
            ++i;
        } else if (code[i] == quote) {
            return i + 1;
        }
    }
    return code.size();
}

// The index past the bracket that closes the one at `at`.
std::size_t pastGroup(const std::string& code, std::size_t at, char open, char close) {
    // The caller must stand on the opening bracket, which takes the depth to 1. For "(a(b)c)" the
    // depth goes 1, 2, 1, 0 and the result is 7.
    int depth = 0;
    for (std::size_t i = at; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"' || c == '\'' || c == '`') {
            // A bracket inside a string must not count. One is taken off because the loop adds it
            // again.
            i = pastString(code, i) - 1;
        } else if (c == open) {
            ++depth;
        } else if (c == close && --depth == 0) {
            return i + 1;
        }
    }
    return code.size();
}

// Whether `expression` holds a quoted literal outside the arguments of the
// singleton's builders (the key of AccessibilityID.meetingRow("m1") is fine).
bool holdsLiteral(const std::string& expression) {
    static constexpr std::string_view singleton = "AccessibilityID.";
    for (std::size_t i = 0; i < expression.size(); ++i) {
        const char c = expression[i];
        if (c == '"' || c == '\'' || c == '`') return true;
        if (expression.compare(i, singleton.size(), singleton) == 0 &&
            (i == 0 || !isNameChar(expression[i - 1]))) {
            // With AccessibilityID.screen("a") + ".x" the name ends at the bracket at index 22,
            // the group is skipped up to index 27, and the quote of ".x" is then found. The key
            // "a" is never looked at.
            std::size_t j = i + singleton.size();
            while (j < expression.size() && isNameChar(expression[j])) ++j;
            while (j < expression.size() && std::isspace(static_cast<unsigned char>(expression[j])))
                ++j;
            if (j < expression.size() && expression[j] == '(') {
                i = pastGroup(expression, j, '(', ')') - 1;
            } else {
                i = j - 1;
            }
        }
    }
    return false;
}

// The type of the object whose body a "{" at `at` opens ("Rectangle" for
// "QQ.Rectangle {"), or "" for a block of script or an object literal.
std::string openedType(const std::string& code, std::size_t at) {
    std::size_t end = at;
    while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1]))) --end;
    // Walking back over name characters stops at a dot, which drops a qualifier. For "function f()
    // {" it stops at once on the bracket, and for "return {" the lower-case first letter rules the
    // word out.
    std::size_t start = end;
    while (start > 0 && isNameChar(code[start - 1])) --start;
    if (start == end || !std::isupper(static_cast<unsigned char>(code[start]))) return {};
    return code.substr(start, end - start);
}

// Line numbers (from 1) of the literal objectNames in one QML file.
std::vector<int> literalObjectNameLines(std::string_view qml) {
    static const std::set<std::string> windows = {"Window", "ApplicationWindow"};
    static constexpr std::string_view property = "objectName";
    const std::string code = withoutComments(qml);
    // One entry for each open brace, innermost last. Script blocks push an empty type, so that
    // their closing brace pops their own entry and not the enclosing object's.
    std::vector<std::string> scopes;
    std::vector<int> lines;
    int line = 1;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '\n') {
            ++line;
        } else if (c == '"' || c == '\'' || c == '`') {
            const std::size_t end = pastString(code, i);
            // Template literals can span lines, so the breaks inside a skipped string are counted
            // here; otherwise later hits would be reported too high up.
            for (std::size_t j = i; j < end; ++j) line += code[j] == '\n';
            i = end - 1;
        } else if (c == '{') {
            scopes.push_back(openedType(code, i));
        } else if (c == '}') {
            if (!scopes.empty()) scopes.pop_back();
        } else if (code.compare(i, property.size(), property) == 0 &&
                   (i == 0 || !isNameChar(code[i - 1])) &&
                   (i + property.size() == code.size() || !isNameChar(code[i + property.size()]))) {
            std::size_t j = i + property.size();
            while (j < code.size() && (code[j] == ' ' || code[j] == '\t')) ++j;
            const bool binding = j < code.size() && code[j] == ':';
            // The second character tells an assignment from a comparison, so == and === are passed
            // over.
            const bool assignment = j + 1 < code.size() && code[j] == '=' && code[j + 1] != '=';
            if (!binding && !assignment) continue;
            ++j;
            while (j < code.size() && (code[j] == ' ' || code[j] == '\t')) ++j;
            std::size_t end = j;
            if (j < code.size() && code[j] == '{') {
                end = pastGroup(code, j, '{', '}');
            } else {
                // A value without braces ends at the line break or semicolon. Strings are stepped
                // over whole, so a semicolon inside one does not cut the value short.
                while (end < code.size() && code[end] != '\n' && code[end] != ';') {
                    const char e = code[end];
                    end = (e == '"' || e == '\'' || e == '`') ? pastString(code, end) : end + 1;
                }
            }
            // Only a binding directly in the window's body is exempt. An item nested in the window
            // has its own type on top of the stack, and a script assignment is no binding.
            const bool inWindow = binding && !scopes.empty() && windows.count(scopes.back()) > 0;
            if (!inWindow && holdsLiteral(code.substr(j, end - j))) lines.push_back(line);
            // Only the name is skipped, not its value: the main loop still has to count the
            // value's line breaks and match its braces.
            i += property.size() - 1;
        }
    }
    return lines;
}

struct LiteralName {
    std::string file;
    int line;
};

// Paths are returned relative to the folder, and filesRead is reset first, so it counts this
// call's files alone.
std::vector<LiteralName> literalObjectNames(const fs::path& folder, int* filesRead) {
    std::vector<LiteralName> found;
    *filesRead = 0;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file() || item.path().extension() != ".qml") continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ++*filesRead;
        for (const int line : literalObjectNameLines(text.str())) {
            found.push_back({fs::relative(item.path(), folder).string(), line});
        }
    }
    return found;
}

TEST(ObjectNameScan, FindsLiteralsOutsideTheSingletonAndWindows) {
    struct Case {
        const char* name;
        const char* body;
        std::vector<int> lines;
    };
    // Each body sits inside "Item {" on line 2, so its first line is line 3.
    const std::vector<Case> cases = {
        {"a double-quoted literal", R"(objectName: "row")", {3}},
        {"a single-quoted literal", "objectName: 'row'", {3}},
        {"a template literal", "objectName: `row`", {3}},
        {"a literal joined to an identifier",
         R"(objectName: AccessibilityID.screen("a") + ".x")",
         {3}},
        {"a literal in a choice", R"(objectName: on ? AccessibilityID.homeEmpty : "x")", {3}},
        {"a literal in a block", "objectName: {\n    return \"row\";\n}", {3}},
        {"a literal assigned in script", "function f() { child.objectName = \"late\"; }", {3}},
        {"on a nested item", "Rectangle {\n    Text { objectName: \"inner\" }\n}", {4}},
        {"a constant", "objectName: AccessibilityID.homeEmpty", {}},
        {"a builder with a quoted key", R"(objectName: AccessibilityID.meetingRow("m" + 1))", {}},
        {"a name passed in", "objectName: row.identifier", {}},
        {"a comparison", R"(function f() { return child.objectName == "x"; })", {}},
        {"in a comment", "// objectName: \"row\"\n/* objectName: \"row\" */", {}},
        {"in a string", R"(property string hint: "objectName: 'row'")", {}},
        {"a longer property name", R"(property string objectNameHint: "row")", {}},
        {"a top-level window", "Window {\n    objectName: \"overlay\"\n}", {}},
        {"an item inside a window", "Window {\n    Item { objectName: \"inner\" }\n}", {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string qml = std::string("import QtQuick\nItem {\n") + c.body + "\n}\n";
        EXPECT_EQ(literalObjectNameLines(qml), c.lines);
    }
}

TEST(ObjectNameScan, TheAppsQmlFilesHaveNone) {
    int filesRead = 0;
    const auto found = literalObjectNames(ORVO_APP_SOURCE_DIR, &filesRead);
    for (const LiteralName& name : found) {
        ADD_FAILURE() << name.file << ":" << name.line
                      << ": objectName set from a literal, not from AccessibilityID";
    }
    // The main window's "main" is read, and exempt.
    EXPECT_TRUE(fs::exists(fs::path(ORVO_APP_SOURCE_DIR) / "OrvoUI/App/Window/MainWindow.qml"));
    // A wrong folder or extension would find no literals either, so the count proves that the scan
    // had something to read.
    EXPECT_GT(filesRead, 5);
}

TEST(ObjectNameScan, FailsOnAPlantedFile) {
    platform::testing::TemporaryFolder tree("orvo-object-names");
    // The copied part of the app must itself have no literal names, since exactly one hit is
    // expected afterwards.
    fs::copy(fs::path(ORVO_APP_SOURCE_DIR) / "OrvoUI/App", tree / "App",
             fs::copy_options::recursive);
    tree.write("Screens/Planted.qml",
               "import QtQuick\nimport Orvo.DesignSystem\n\nItem {\n"
               "    objectName: AccessibilityID.homeEmpty\n"
               "    Text { objectName: \"planted\" }\n}\n");
    int filesRead = 0;
    const auto found = literalObjectNames(tree.path(), &filesRead);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].file, "Screens/Planted.qml");
    EXPECT_EQ(found[0].line, 6);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem

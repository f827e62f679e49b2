// Rich text (rtf) and its bundles (rtfd) for the file-to-text reader, by a
// reader of our own: the text of the groups that show, in the document's
// code page, with a marker where each picture stood and the pictures' bytes.

#include "OrvoUI/Model/TextReaders/FileToTextReaders.h"

#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_set>

namespace OrvoUI::Model::FileToText::detail {
namespace {

// Reads the source in one forward pass, with a stack of states that mirrors the open groups. Text
// from all sources goes through text(), which decides by the current state whether it is body
// text, an attachment name or dropped. Pictures are collected beside it and leave a marker. An
// object serves one read, as the result is moved out.
class RtfReader {
  public:
    RtfReader(std::string_view rtf, const AttachmentFile& attachment)
        : rtf_(rtf), attachment_(attachment) {}

    std::optional<DocumentParts> read() {
        if (!rtf_.starts_with("{\\rtf")) return std::nullopt;
        // A base state lies under the document's own group, so state() is valid from the first
        // character on. A surplus closing brace removes it and ends the reading.
        stack_.push_back(State{});
        while (at_ < rtf_.size()) {
            const char c = rtf_[at_++];
            if (c == '{') {
                // Waiting bytes belong to the state that was current when they were read, so they
                // are decoded before a group opens or closes.
                flushBytes();
                if (stack_.size() >= maxNesting) return std::nullopt;
                // A group starts with its parent's settings, so a skipped destination stays
                // skipped in its nested groups. The two flags reset here are about the group
                // itself: whether a word comes first in it, and whether it is the one that opened
                // a picture.
                State inner = stack_.back();
                inner.firstWord = true;
                inner.pictureGroup = false;
                stack_.push_back(inner);
            } else if (c == '}') {
                flushBytes();
                closeGroup();
                if (stack_.empty()) break;
            } else if (c == '\\') {
                if (!control()) return std::nullopt;
            } else if (c == '\r' || c == '\n') {
                // Line ends in the source are no text.
            } else {
                character(c);
            }
            // A destination counts only as the first thing in its group, so anything other than an
            // opening brace clears the flag. After \* it is already cleared, and the word that
            // follows is judged through ignorable_ instead.
            if (c != '{' && !stack_.empty()) stack_.back().firstWord = false;
        }
        // The source may end in the middle of a run of code page bytes. After a surplus closing
        // brace the stack is empty, but then nothing is waiting either, as the brace flushed it.
        flushBytes();
        while (!parts_.text.empty() && parts_.text.back() == '\n') parts_.text.pop_back();
        return std::move(parts_);
    }

  private:
    // "other" marks a picture whose type is not PNG or JPEG; its data is collected and then
    // dropped when the group closes.
    enum class Picture { none, png, jpeg, other };

    struct State {
        bool skip = false;  // a destination whose text is not body text
        int unicodeSkip = 1;
        bool firstWord = true;
        bool pictureGroup = false;  // this group opened with \pict
        bool inPicture = false;
        bool graphic = false;  // an RTFD attachment name follows
    };

    State& state() { return stack_.back(); }

    void closeGroup() {
        // An attachment name may run to the end of its group with no control word after it. This
        // has to come before the pop, as finishGraphic changes the current state.
        if (state().graphic) finishGraphic();
        const State closed = stack_.back();
        stack_.pop_back();
        // Groups nested in a picture inherit inPicture but not pictureGroup, so their closing
        // doesn't end the picture too early.
        if (closed.pictureGroup) {
            if (pictureType_ != Picture::other && pictureType_ != Picture::none &&
                !pictureData_.empty())
                addPicture(decodeHex(pictureData_));
            pictureData_.clear();
            pictureType_ = Picture::none;
        }
    }

    // An RTFD attachment: its name is the text after \NeXTGraphic up to the
    // group's next control word; the bundle resolves it.
    void finishGraphic() {
        state().graphic = false;
        const std::string name(platform::text::trimmedWhiteSpace(graphicName_));
        graphicName_.clear();
        if (attachment_ && !name.empty()) {
            if (auto bytes = attachment_(name)) addPicture(std::move(*bytes));
        }
        // The character standing for the attachment in the text follows.
        dropPlaceholder_ = true;
    }

    void addPicture(std::string bytes) {
        if (bytes.empty()) return;
        parts_.pictures.push_back(std::move(bytes));
        // The number is taken after the push, so markers count from 1 in the order of the
        // pictures. The marker goes straight into the text, past the checks in text().
        parts_.text += pictureMarker(parts_.pictures.size());
    }

    // Anything that is not a hex digit, such as a line break, is passed over, and a last digit
    // without a partner is dropped: "4 14" gives the one byte 0x41.
    static std::string decodeHex(const std::string& hex) {
        std::string out;
        out.reserve(hex.size() / 2);
        int high = -1;
        for (char c : hex) {
            int v;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else
                continue;
            if (high < 0) {
                high = v;
            } else {
                out.push_back(static_cast<char>(high * 16 + v));
                high = -1;
            }
        }
        return out;
    }

    void text(std::string_view utf8) {
        // The place where skipped destinations lose their text; callers need not check the state
        // themselves.
        if (state().skip || state().inPicture) return;
        if (state().graphic) {
            graphicName_ += utf8;
            return;
        }
        // Only the first text after an attachment is looked at, and the flag is cleared whether or
        // not it matches, so a later sign of the same kind stays in the text.
        if (dropPlaceholder_ && !utf8.empty()) {
            dropPlaceholder_ = false;
            const char32_t first = unicode::firstScalar(utf8);
            if (first == 0xAC || first == 0xFFFC) {
                std::string rest;
                for (char32_t c : unicode::scalars(utf8).substr(1)) unicode::appendUtf8(rest, c);
                parts_.text += rest;
                return;
            }
        }
        parts_.text += utf8;
    }

    void character(char c) {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        if (state().inPicture) {
            // Picture data stays as hex text until its group closes and decodeHex turns it into
            // bytes.
            if (!state().skip) pictureData_.push_back(c);
            return;
        }
        // Eight-bit characters written raw belong to the document's code page.
        if (static_cast<unsigned char>(c) >= 0x80) {
            codePageBytes_.push_back(c);
            return;
        }
        // Bytes read earlier come first in the text, so they are decoded before this character is
        // added.
        flushBytes();
        text(std::string_view(&c, 1));
    }

    // Bytes of the document's code page, decoded together so multi-byte
    // code pages read right.
    void flushBytes() {
        if (codePageBytes_.empty()) return;
        std::string decoded;
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter =
            ucnv_open(("windows-" + std::to_string(codePage_)).c_str(), &status);
        // An unknown code page falls back to windows-1252. The status is reset first because ICU
        // functions do nothing when handed a failed one.
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            converter = ucnv_open("windows-1252", &status);
        }
        if (U_SUCCESS(status)) {
            const icu::UnicodeString text(codePageBytes_.data(),
                                          static_cast<int32_t>(codePageBytes_.size()), converter,
                                          status);
            text.toUTF8String(decoded);
            ucnv_close(converter);
        }
        codePageBytes_.clear();
        text(decoded);
    }

    void unicode(long value) {
        flushBytes();
        // The parameter is a signed 16-bit number, so values from 32768 up are written as negative
        // ones: -3913 stands for 61623.
        if (value < 0) value += 65536;
        const auto unit = static_cast<char32_t>(value);
        std::string utf8;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (highSurrogate_)
                unicode::appendUtf8(utf8,
                                    0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
            highSurrogate_ = 0;
        } else {
            highSurrogate_ = 0;
            unicode::appendUtf8(utf8, unit);
        }
        text(utf8);
        pendingSkip_ = state().unicodeSkip;
    }

    // One control word or symbol after a backslash; false for a document
    // that cannot be rich text.
    bool control() {
        if (at_ >= rtf_.size()) return true;
        const char c = rtf_[at_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++at_;
            symbol(c);
            return true;
        }
        const std::size_t start = at_;
        while (at_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[at_])) &&
               at_ - start < 32)
            ++at_;
        const std::string word(rtf_.substr(start, at_ - start));
        std::optional<long> parameter;
        bool negative = false;
        if (at_ < rtf_.size() && rtf_[at_] == '-') {
            negative = true;
            ++at_;
        }
        const std::size_t digits = at_;
        long value = 0;
        while (at_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[at_])) &&
               at_ - digits < 10) {
            value = value * 10 + (rtf_[at_] - '0');
            ++at_;
        }
        // A minus sign with no digits after it leaves the word without a parameter.
        if (at_ > digits) parameter = negative ? -value : value;
        if (at_ < rtf_.size() && rtf_[at_] == ' ') ++at_;  // the delimiter belongs to the word
        return word == "bin" ? binary(parameter.value_or(0)) : (controlWord(word, parameter), true);
    }

    // The raw bytes may contain braces and backslashes, so they are jumped over as a block, in
    // skipped groups too. A length that is negative or runs past the end fails the whole document.
    bool binary(long length) {
        if (length < 0 || static_cast<std::size_t>(length) > rtf_.size() - at_) return false;
        if (state().inPicture && !state().skip) {
            // Raw picture bytes, written as hex so one decoder serves both.
            static const char digits[] = "0123456789abcdef";
            for (long i = 0; i < length; ++i) {
                const auto b = static_cast<unsigned char>(rtf_[at_ + static_cast<std::size_t>(i)]);
                pictureData_.push_back(digits[b >> 4]);
                pictureData_.push_back(digits[b & 15]);
            }
        }
        at_ += static_cast<std::size_t>(length);
        return true;
    }

    void symbol(char c) {
        switch (c) {
            case '\'': {
                if (at_ + 2 > rtf_.size()) return;
                const std::string hex(rtf_.substr(at_, 2));
                at_ += 2;
                if (pendingSkip_ > 0) {
                    --pendingSkip_;
                    return;
                }
                char* end = nullptr;
                const long byte = std::strtol(hex.c_str(), &end, 16);
                if (end != hex.c_str() + 2) return;
                // Not decoded yet: the next escape may be the second byte of the same character.
                codePageBytes_.push_back(static_cast<char>(byte));
                return;
            }
            case '*':
                // An optional destination: unknown ones are skipped whole.
                ignorable_ = true;
                return;
            case '~':
                flushBytes();
                text("\u00A0");
                return;
            case '_':
                flushBytes();
                text("\u2011");
                return;
            // An optional hyphen shows only where a line breaks, so it leaves nothing in the text.
            case '-':
                return;
            // A backslash before a line end means a new paragraph, unlike a bare line end.
            case '\n':
            case '\r':
                flushBytes();
                text("\n");
                return;
            default:
                character(c);  // \\ \{ \} and others stand for themselves
        }
    }

    // The order of the checks matters: a skipped group ignores every word, an attachment name ends
    // at any word, and destinations are sorted out before a word can act on the text.
    void controlWord(const std::string& word, std::optional<long> parameter) {
        static const std::unordered_set<std::string> destinations = {"fonttbl",
                                                                     "colortbl",
                                                                     "stylesheet",
                                                                     "info",
                                                                     "listtable",
                                                                     "listoverridetable",
                                                                     "rsidtbl",
                                                                     "generator",
                                                                     "pgdsctbl",
                                                                     "xmlnstbl",
                                                                     "themedata",
                                                                     "colorschememapping",
                                                                     "latentstyles",
                                                                     "datastore",
                                                                     "fldinst",
                                                                     "header",
                                                                     "headerl",
                                                                     "headerr",
                                                                     "headerf",
                                                                     "footer",
                                                                     "footerl",
                                                                     "footerr",
                                                                     "footerf",
                                                                     "object",
                                                                     "objdata",
                                                                     "nonshppict",
                                                                     "filetbl",
                                                                     "revtbl",
                                                                     "private",
                                                                     "userprops",
                                                                     "xe",
                                                                     "tc",
                                                                     "bkmkstart",
                                                                     "bkmkend",
                                                                     "footnote",
                                                                     "annotation",
                                                                     "atnid",
                                                                     "atnauthor",
                                                                     "field-instruction",
                                                                     "template",
                                                                     "docvar",
                                                                     "mmathPr",
                                                                     "wgrffmtfilter",
                                                                     "listtext",
                                                                     "pnseclvl",
                                                                     "pntext"};
        if (state().skip) {
            // Cleared here as well, so that a \* inside a skipped group doesn't fall on the first
            // word after it.
            ignorable_ = false;
            return;
        }
        if (state().graphic) {
            finishGraphic();
            // The word that ended the name is not acted on, and the rest of the group is dropped.
            state().skip = true;  // the attachment's size and options
            return;
        }
        const bool first = state().firstWord;
        if (ignorable_) {
            ignorable_ = false;
            // Known optional destinations holding body content stay read.
            if (word != "shppict" && word != "pict") {
                state().skip = true;
                return;
            }
        }
        if (first && destinations.contains(word)) {
            state().skip = true;
            return;
        }
        if (word == "ansicpg" && parameter) {
            codePage_ = *parameter;
        } else if (word == "uc" && parameter) {
            state().unicodeSkip = static_cast<int>(std::clamp<long>(*parameter, 0, 10));
        } else if (word == "u" && parameter) {
            unicode(*parameter);
        } else if (word == "par" || word == "line" || word == "row" || word == "sect" ||
                   word == "page") {
            flushBytes();
            text("\n");
        } else if (word == "tab" || word == "cell") {
            flushBytes();
            text("\t");
        } else if (word == "pict") {
            state().pictureGroup = true;
            state().inPicture = true;
            // Stays "other" until a type word follows, so a picture that names no type read here
            // is not added.
            pictureType_ = Picture::other;
        } else if (word == "pngblip" && state().inPicture) {
            pictureType_ = Picture::png;
        } else if (word == "jpegblip" && state().inPicture) {
            pictureType_ = Picture::jpeg;
        } else if (word == "NeXTGraphic") {
            state().graphic = true;
            graphicName_.clear();
        } else {
            static const std::map<std::string, std::string_view> characters = {
                {"emdash", "\u2014"},    {"endash", "\u2013"},  {"bullet", "\u2022"},
                {"lquote", "\u2018"},    {"rquote", "\u2019"},  {"ldblquote", "\u201C"},
                {"rdblquote", "\u201D"}, {"emspace", "\u2003"}, {"enspace", "\u2002"},
            };
            // Words not known here, such as formatting, are ignored and don't flush, so a run of
            // code page bytes is decoded as one across them.
            if (const auto found = characters.find(word); found != characters.end()) {
                flushBytes();
                text(found->second);
            }
        }
    }

    // Borrowed, like attachment_ below; both must outlive the reader.
    std::string_view rtf_;
    const AttachmentFile& attachment_;
    std::size_t at_ = 0;
    std::vector<State> stack_;
    DocumentParts parts_;
    std::string codePageBytes_;
    // Used until \ansicpg names another.
    long codePage_ = 1252;
    int pendingSkip_ = 0;
    // Zero means that no first half is waiting.
    char32_t highSurrogate_ = 0;
    bool ignorable_ = false;
    Picture pictureType_ = Picture::none;
    // Hex digits for both forms of picture data, as binary() writes raw bytes that way too.
    std::string pictureData_;
    std::string graphicName_;
    bool dropPlaceholder_ = false;
};

}  // namespace

// The temporary reader lives until the end of this statement, so the borrowed arguments need to
// last no longer than the call. A rejected document reaches wellFormed as nullopt.
std::optional<DocumentParts> readRtf(std::string_view rtf, const AttachmentFile& attachment) {
    return wellFormed(RtfReader(rtf, attachment).read());
}

}  // namespace OrvoUI::Model::FileToText::detail

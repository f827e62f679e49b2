#pragma once
// The glossary import sheet's state and rules, without Qt: the text with
// the file it came from, the plan made from it against the stored glossary
// (the user's choices carried over from the plan before), the problem line,
// the default language and the preview's filter, and everything the preview
// shows worked out from them (counts, which rows and boxes show, kind labels,
// comparison lines, the apply button's title). Reading a file is a blocking
// call meant for a worker; everything else is plain and cheap.

#include "OrvoUI/Model/GlossaryImport.h"
#include "OrvoUI/Model/GlossaryTerm.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

class GlossaryImportSheetModel {
  public:
    // A file read for the sheet: its text, or the problem line's message.
    struct FileRead {
        std::optional<std::string> text{};
        std::optional<std::string> problem{};
    };
    // At most maximumInputBytes of a regular file, decoded; never blocks on a
    // pipe or device. Blocking: call it on a worker.
    static FileRead readFile(const std::filesystem::path& path);

    // One comparison line of a conflict.
    struct Comparison {
        std::string label{};  // "Aliases", "Meaning", "Language"
        std::string yours{};  // "–" for empty
        std::string file{};

        bool operator==(const Comparison&) const = default;
    };

    const std::string& text() const { return text_; }
    // The text as typed; the plan follows on the next read().
    void setText(std::string text) { text_ = std::move(text); }
    const std::optional<std::string>& fileName() const { return fileName_; }
    const std::optional<std::string>& fileExtension() const { return fileExtension_; }
    const std::optional<GlossaryImport::Plan>& plan() const { return plan_; }
    const std::optional<std::string>& problem() const { return problem_; }
    const std::string& defaultLanguage() const { return defaultLanguage_; }
    void setDefaultLanguage(std::string code) { defaultLanguage_ = std::move(code); }
    bool onlyProblems() const { return onlyProblems_; }
    void setOnlyProblems(bool on) { onlyProblems_ = on; }

    // Parses and plans the text against `stored`, carrying the conflicts'
    // choices over by case-folded term; blank text has no plan.
    void read(const std::vector<GlossaryTerm>& stored);
    // A file read successfully: its name, extension and text, then read();
    // a blank file is told as empty.
    void loaded(const std::filesystem::path& path, std::string text,
                const std::vector<GlossaryTerm>& stored);
    // A failed file read: only the problem line changes.
    void loadFailed(std::string problem) { problem_ = std::move(problem); }

    // The choice of the item with that id; keepExisting without one.
    GlossaryImport::Resolution choice(std::int64_t itemID) const;
    void setChoice(std::int64_t itemID, GlossaryImport::Resolution resolution);
    void setAll(GlossaryImport::Resolution resolution);

    int editorHeight() const { return plan_ ? 64 : 130; }
    // The list box is at most this high, and scrolls its rows past it. In a
    // window too short for the whole card it gives up height down to the
    // least, a few rows' worth, before the card itself has to scroll.
    static constexpr double listMostHeight = 230;
    static constexpr double listLeastHeight = 88;
    std::string applyTitle() const;
    bool canApply() const { return plan_ && plan_->writeCount() > 0; }
    bool setAllShown() const { return plan_ && plan_->conflictCount() >= 2; }
    // "new, 2 conflicts, ..." with all five numbers.
    std::string summary() const;
    bool filterShown() const;
    // The items the list shows, in plan order.
    std::vector<const GlossaryImport::Item*> shownItems() const;
    bool listShown() const;

    static std::string kindLabel(const GlossaryImport::Item& item);
    // The colour token of the kind label.
    static std::string kindToken(const GlossaryImport::Item& item);
    static std::vector<Comparison> comparison(const GlossaryImport::Item& item);
    static std::string importValue(std::string_view field, const GlossaryImport::Row& row);
    static std::string resolutionLabel(GlossaryImport::Resolution resolution);

  private:
    std::string text_;
    std::optional<std::string> fileName_;
    std::optional<std::string> fileExtension_;
    std::optional<GlossaryImport::Plan> plan_;
    std::optional<std::string> problem_;
    std::string defaultLanguage_ = "EN";
    bool onlyProblems_ = true;
};

}  // namespace OrvoUI::Model

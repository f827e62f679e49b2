#pragma once
// What a summary text document shows, block by block, for tests that
// compare a document changed in steps with one filled whole, or with what
// its Markdown shows when opened.

#include <QFont>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFormat>

#include <vector>

namespace OrvoUI::Screens::testing {

// A block's text, its formats and those of each of its units.
struct BlockShape {
    QString text;
    QTextBlockFormat format;
    QTextCharFormat separator;
    std::vector<QTextCharFormat> units;
    bool operator==(const BlockShape&) const = default;
};

inline std::vector<BlockShape> shapeOf(const QTextDocument& document) {
    std::vector<BlockShape> shape;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        BlockShape b{block.text(), block.blockFormat(), block.charFormat(), {}};
        for (auto it = block.begin(); !it.atEnd(); ++it)
            b.units.insert(b.units.end(), static_cast<std::size_t>(it.fragment().length()),
                           it.fragment().charFormat());
        shape.push_back(std::move(b));
    }
    return shape;
}

// What a reader sees of a block: its text and spacing and each unit's font.
struct BlockLook {
    QString text;
    QTextBlockFormat format;
    std::vector<QFont> fonts;
    bool operator==(const BlockLook&) const = default;
};

inline std::vector<BlockLook> lookOf(const QTextDocument& document) {
    std::vector<BlockLook> look;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        BlockLook b{block.text(), block.blockFormat(), {}};
        for (auto it = block.begin(); !it.atEnd(); ++it)
            b.fonts.insert(b.fonts.end(), static_cast<std::size_t>(it.fragment().length()),
                           it.fragment().charFormat().font());
        look.push_back(std::move(b));
    }
    return look;
}

}  // namespace OrvoUI::Screens::testing

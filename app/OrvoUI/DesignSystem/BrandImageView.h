#pragma once
// Draws one of the brand's bitmaps scaled smoothly to the item's square,
// centred, from the rendition that fits the pixels it covers. The tray
// icons take the form for `dark`. Painted, so that it draws alike with the
// software renderer.

#include "OrvoUI/DesignSystem/AtlasPaintedItem.h"

#include <QtQml/qqmlregistration.h>

namespace OrvoUI::DesignSystem {

class BrandImage;

class BrandImageView : public OrvoUI::DesignSystem::AtlasPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Picture picture READ picture WRITE setPicture NOTIFY pictureChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

  public:
    enum class Picture { Mark, MenuBarIcon, MenuBarIconRecording };
    Q_ENUM(Picture)

    explicit BrandImageView(QQuickItem* parent = nullptr);

    Picture picture() const { return picture_; }
    void setPicture(Picture picture);
    bool dark() const { return dark_; }
    void setDark(bool dark);

    void paint(QPainter* painter) override;

  signals:
    void pictureChanged();
    void darkChanged();

  private:
    const BrandImage& image() const;

    Picture picture_ = Picture::Mark;
    bool dark_ = false;
};

}  // namespace OrvoUI::DesignSystem

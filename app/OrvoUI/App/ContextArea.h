#pragma once
// `AppBridge.context`: attached context as the model holds it so far: the
// context gathered for the next recording, the items of the context's
// target (the pending list, or the recorded meeting's stored items), and the
// state of a folder scan, its proposal and the pictures offered for
// description. Texts absent in the model read as "".

#include "OrvoUI/App/BridgeArea.h"

#include <QString>

namespace OrvoUI::App {

class ContextArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(int pendingContextCount READ pendingContextCount NOTIFY pendingContextChanged)
    // The target's items, included or not.
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    // The folder being scanned.
    Q_PROPERTY(QString discoveringFolder READ discoveringFolder NOTIFY discoveryChanged)
    Q_PROPERTY(bool proposalShown READ proposalShown NOTIFY proposalChanged)
    Q_PROPERTY(QString proposalFolder READ proposalFolder NOTIFY proposalChanged)
    Q_PROPERTY(int proposalFileCount READ proposalFileCount NOTIFY proposalChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // Files being read now.
    Q_PROPERTY(int reading READ reading NOTIFY readingChanged)
    Q_PROPERTY(int pictureOfferCount READ pictureOfferCount NOTIFY pictureOffersChanged)
    Q_PROPERTY(bool describing READ describing NOTIFY describingChanged)

  public:
    explicit ContextArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    int pendingContextCount() const;
    int itemCount() const;
    QString discoveringFolder() const;
    bool proposalShown() const;
    QString proposalFolder() const;
    int proposalFileCount() const;
    QString problem() const;
    int reading() const;
    int pictureOfferCount() const;
    bool describing() const;

  signals:
    void pendingContextChanged();
    void itemsChanged();
    void discoveryChanged();
    void proposalChanged();
    void problemChanged();
    void readingChanged();
    void pictureOffersChanged();
    void describingChanged();
};

}  // namespace OrvoUI::App

#pragma once
// `AppBridge.context`: AI access and attached context as the model holds
// them so far: the consent request on screen with its progress and problem,
// the context gathered for the next recording, and the state of a folder
// scan, its proposal and the pictures offered for description. Texts absent
// in the model read as "".

#include "OrvoUI/App/BridgeArea.h"

#include <QString>

namespace OrvoUI::App {

class ContextArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(bool accessRequestOpen READ accessRequestOpen NOTIFY accessRequestChanged)
    Q_PROPERTY(QString accessRequestTitle READ accessRequestTitle NOTIFY accessRequestChanged)
    Q_PROPERTY(QString accessRequestReason READ accessRequestReason NOTIFY accessRequestChanged)
    Q_PROPERTY(double consentProgress READ consentProgress NOTIFY consentProgressChanged)
    Q_PROPERTY(QString consentProblem READ consentProblem NOTIFY consentProblemChanged)
    Q_PROPERTY(int pendingContextCount READ pendingContextCount NOTIFY pendingContextChanged)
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

    bool accessRequestOpen() const;
    QString accessRequestTitle() const;
    QString accessRequestReason() const;
    double consentProgress() const;
    QString consentProblem() const;
    int pendingContextCount() const;
    QString discoveringFolder() const;
    bool proposalShown() const;
    QString proposalFolder() const;
    int proposalFileCount() const;
    QString problem() const;
    int reading() const;
    int pictureOfferCount() const;
    bool describing() const;

  signals:
    void accessRequestChanged();
    void consentProgressChanged();
    void consentProblemChanged();
    void pendingContextChanged();
    void discoveryChanged();
    void proposalChanged();
    void problemChanged();
    void readingChanged();
    void pictureOffersChanged();
    void describingChanged();
};

}  // namespace OrvoUI::App

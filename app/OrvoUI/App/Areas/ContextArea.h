#pragma once
// `AppBridge.context`: attached context for the meeting context panel: the
// context gathered for the next recording, the items of the context's
// target (the pending list, or the recorded meeting's stored items) as a
// list, the state of file reading, a folder scan, its proposal under review
// and the pictures offered for description, with the panel's texts
// (ContextPanelText.h) and the operations its controls call. Whether AI is
// on follows the model's `aiEnabled` topic, whether a recording is under way
// the live session. Texts absent in the model read as "".

#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/App/Lists/ContextListModels.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace OrvoUI::App {

class ContextArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(int pendingContextCount READ pendingContextCount NOTIFY pendingContextChanged)
    // The target's items, included or not.
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    Q_PROPERTY(OrvoUI::App::ContextItemListModel* items READ items CONSTANT)
    // The footer: "" while no item is included.
    Q_PROPERTY(QString cost READ cost NOTIFY itemsChanged)
    // AI is on for the recording the context is for.
    Q_PROPERTY(bool aiOn READ aiOn NOTIFY aiOnChanged)
    // Recording or paused.
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY headlineChanged)
    // The folder being scanned.
    Q_PROPERTY(QString discoveringFolder READ discoveringFolder NOTIFY discoveryChanged)
    Q_PROPERTY(QString discoveringText READ discoveringText NOTIFY discoveryChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // Files being read now.
    Q_PROPERTY(int reading READ reading NOTIFY readingChanged)
    Q_PROPERTY(QString readingText READ readingText NOTIFY readingChanged)

    Q_PROPERTY(bool proposalShown READ proposalShown NOTIFY proposalChanged)
    Q_PROPERTY(QString proposalFolder READ proposalFolder NOTIFY proposalChanged)
    Q_PROPERTY(int proposalFileCount READ proposalFileCount NOTIFY proposalChanged)
    Q_PROPERTY(OrvoUI::App::ContextProposalFileListModel* proposalFiles READ proposalFiles CONSTANT)
    Q_PROPERTY(QString proposalTitle READ proposalTitle NOTIFY proposalChanged)
    // "" when nothing was left out.
    Q_PROPERTY(QString proposalNote READ proposalNote NOTIFY proposalChanged)
    Q_PROPERTY(QString proposalEstimate READ proposalEstimate NOTIFY proposalChanged)
    Q_PROPERTY(QString proposalAddLabel READ proposalAddLabel NOTIFY proposalChanged)
    Q_PROPERTY(int proposalChosenCount READ proposalChosenCount NOTIFY proposalChanged)

    Q_PROPERTY(int pictureOfferCount READ pictureOfferCount NOTIFY pictureOffersChanged)
    Q_PROPERTY(OrvoUI::App::PictureOfferListModel* pictureOffers READ pictureOffers CONSTANT)
    // The offers' ids in the list's order.
    Q_PROPERTY(QStringList pictureOfferIDs READ pictureOfferIDs NOTIFY pictureOffersChanged)
    Q_PROPERTY(QString picturesTitle READ picturesTitle NOTIFY pictureOffersChanged)
    Q_PROPERTY(QString picturesExplanation READ picturesExplanation NOTIFY pictureOffersChanged)
    Q_PROPERTY(bool describing READ describing NOTIFY describingChanged)
    // A picture reader is set and AI may run for the context's target.
    Q_PROPERTY(bool canDescribePictures READ canDescribePictures NOTIFY canDescribeChanged)

    // The file chooser's one name filter and the choosers' messages.
    Q_PROPERTY(QString fileNameFilter READ fileNameFilter CONSTANT)
    Q_PROPERTY(QString filesMessage READ filesMessage CONSTANT)
    Q_PROPERTY(QString folderMessage READ folderMessage CONSTANT)

  public:
    explicit ContextArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    int pendingContextCount() const;
    int itemCount() const;
    ContextItemListModel* items() { return &items_; }
    QString cost() const;
    bool aiOn() const;
    bool recording() const;
    QString headline() const;
    QString discoveringFolder() const;
    QString discoveringText() const;
    QString problem() const;
    int reading() const;
    QString readingText() const;

    bool proposalShown() const;
    QString proposalFolder() const;
    int proposalFileCount() const;
    ContextProposalFileListModel* proposalFiles() { return &proposalFiles_; }
    QString proposalTitle() const;
    QString proposalNote() const;
    QString proposalEstimate() const;
    QString proposalAddLabel() const;
    int proposalChosenCount() const;

    int pictureOfferCount() const;
    PictureOfferListModel* pictureOffers() { return &pictureOffers_; }
    QStringList pictureOfferIDs() const;
    QString picturesTitle() const;
    QString picturesExplanation() const;
    bool describing() const;
    bool canDescribePictures() const;

    static QString fileNameFilter();
    static QString filesMessage();
    static QString folderMessage();

    // Only local files pass; none left does nothing.
    Q_INVOKABLE void addFiles(const QList<QUrl>& files);
    Q_INVOKABLE void addFolder(const QUrl& folder);
    // Whether the model took the note.
    Q_INVOKABLE bool addNote(const QString& title, const QString& text);
    Q_INVOKABLE void setIncluded(const QString& itemID, bool included);
    Q_INVOKABLE void remove(const QString& itemID);
    Q_INVOKABLE void dismissProblem();
    // Asks for AI for the model's current target, with no reason.
    Q_INVOKABLE void turnOnAI();

    Q_INVOKABLE void setProposalChosen(const QString& path, bool chosen);
    Q_INVOKABLE void cancelProposal();
    Q_INVOKABLE void confirmProposal();

    Q_INVOKABLE void skipPictureOffer(const QString& offerID);
    // Skips each listed offer, in order.
    Q_INVOKABLE void leavePictures(const QStringList& offerIDs);
    Q_INVOKABLE void describePictures();

    // The note editor's counter and save rule.
    Q_INVOKABLE static int noteCharacters(const QString& text);
    Q_INVOKABLE static QString noteCounter(const QString& text);
    Q_INVOKABLE static bool noteSavable(const QString& text);
    Q_INVOKABLE static int noteLimit();

  signals:
    void pendingContextChanged();
    void itemsChanged();
    void aiOnChanged();
    void recordingChanged();
    void headlineChanged();
    void discoveryChanged();
    void proposalChanged();
    void problemChanged();
    void readingChanged();
    void pictureOffersChanged();
    void describingChanged();
    void canDescribeChanged();

  protected:
    void modelChanged(Topic topic) override;

  private:
    void refreshItems();
    void refreshProposal();
    void refreshOffers();

    ContextItemListModel items_;
    ContextProposalFileListModel proposalFiles_;
    PictureOfferListModel pictureOffers_;
    bool recording_ = false;
};

}  // namespace OrvoUI::App

/*
 * Gives QML one object through which to read and drive a ContextArea, with no data members of its
 * own. Properties that change together share a notify signal, and those signals mirror the area's,
 * to which following() ties them. The three list pointers notify with bridgeChanged instead, a
 * signal that comes from the base class. The chooser texts and the note helpers are static and so
 * work without a bridge.
 */
#pragma once
// The meeting context panel's presenter: the context of its target (the
// context gathered for the next recording, or the recorded meeting's stored
// items) as the bridge's lists, the state of file reading, a folder scan,
// its proposal under review and the pictures offered for description, with
// the panel's texts and the operations its controls call. Each panel makes
// its own over `AppBridge`; its parts take what they show from it. Main
// thread only; without a bridge, or once the model is gone, reads give
// their defaults and the operations do nothing.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <memory>

namespace OrvoUI::Screens {

// A new property that can change needs three things to stay current: a getter that allows for a
// missing area, a notify signal, and that signal both relayed and emitted once in following().
// Types in the properties are written with their full namespace because moc records the name as it
// is spelled.
class ContextPanelPresenter : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int pendingContextCount READ pendingContextCount NOTIFY pendingContextChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    Q_PROPERTY(OrvoUI::App::ContextItemListModel* items READ items NOTIFY bridgeChanged)
    Q_PROPERTY(QString cost READ cost NOTIFY itemsChanged)
    Q_PROPERTY(bool aiOn READ aiOn NOTIFY aiOnChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY headlineChanged)
    Q_PROPERTY(QString discoveringFolder READ discoveringFolder NOTIFY discoveryChanged)
    Q_PROPERTY(QString discoveringText READ discoveringText NOTIFY discoveryChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(int reading READ reading NOTIFY readingChanged)
    Q_PROPERTY(QString readingText READ readingText NOTIFY readingChanged)
    Q_PROPERTY(bool proposalShown READ proposalShown NOTIFY proposalChanged)
    Q_PROPERTY(QString proposalFolder READ proposalFolder NOTIFY proposalChanged)
    Q_PROPERTY(int proposalFileCount READ proposalFileCount NOTIFY proposalChanged)
    Q_PROPERTY(OrvoUI::App::ContextProposalFileListModel* proposalFiles READ proposalFiles NOTIFY
                   bridgeChanged)
    Q_PROPERTY(QString proposalTitle READ proposalTitle NOTIFY proposalChanged)
    Q_PROPERTY(QString proposalNote READ proposalNote NOTIFY proposalChanged)
    Q_PROPERTY(QString proposalEstimate READ proposalEstimate NOTIFY proposalChanged)
    Q_PROPERTY(QString proposalAddLabel READ proposalAddLabel NOTIFY proposalChanged)
    Q_PROPERTY(int proposalChosenCount READ proposalChosenCount NOTIFY proposalChanged)
    Q_PROPERTY(int pictureOfferCount READ pictureOfferCount NOTIFY pictureOffersChanged)
    Q_PROPERTY(
        OrvoUI::App::PictureOfferListModel* pictureOffers READ pictureOffers NOTIFY bridgeChanged)
    Q_PROPERTY(QStringList pictureOfferIDs READ pictureOfferIDs NOTIFY pictureOffersChanged)
    Q_PROPERTY(QString picturesTitle READ picturesTitle NOTIFY pictureOffersChanged)
    Q_PROPERTY(QString picturesExplanation READ picturesExplanation NOTIFY pictureOffersChanged)
    Q_PROPERTY(bool describing READ describing NOTIFY describingChanged)
    Q_PROPERTY(bool canDescribePictures READ canDescribePictures NOTIFY canDescribeChanged)
    Q_PROPERTY(QString fileNameFilter READ fileNameFilter CONSTANT)
    Q_PROPERTY(QString filesMessage READ filesMessage CONSTANT)
    Q_PROPERTY(QString folderMessage READ folderMessage CONSTANT)

  public:
    // Follows nothing by itself: until the base class has a bridge, the getters give their
    // defaults.
    explicit ContextPanelPresenter(QObject* parent = nullptr) : Presenter(parent) {}

    int pendingContextCount() const;
    int itemCount() const;
    // May be null, as may proposalFiles() and pictureOffers(); C++ callers must test before use.
    App::ContextItemListModel* items() const;
    QString cost() const;
    // False also stands for having no bridge, so it does not prove that AI was turned off.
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
    // The number of files in the proposal, as against proposalChosenCount(), which
    // setProposalChosen() can be expected to move.
    int proposalFileCount() const;
    App::ContextProposalFileListModel* proposalFiles() const;
    QString proposalTitle() const;
    QString proposalNote() const;
    QString proposalEstimate() const;
    QString proposalAddLabel() const;
    int proposalChosenCount() const;
    int pictureOfferCount() const;
    App::PictureOfferListModel* pictureOffers() const;
    // Announced with the offers' count and texts by pictureOffersChanged, so the ids and the count
    // are read again on the same signal.
    QStringList pictureOfferIDs() const;
    QString picturesTitle() const;
    QString picturesExplanation() const;
    bool describing() const;
    bool canDescribePictures() const;
    // Static and declared CONSTANT, as are the two below: QML reads them without listening for
    // changes, so they must not come to depend on the bridge or the model.
    static QString fileNameFilter() { return App::ContextArea::fileNameFilter(); }
    static QString filesMessage() { return App::ContextArea::filesMessage(); }
    static QString folderMessage() { return App::ContextArea::folderMessage(); }

    // The chooser's files, a list of URLs.
    Q_INVOKABLE void addFiles(const QVariant& files);
    Q_INVOKABLE void addFolder(const QUrl& folder);
    // The one operation here that returns an outcome; false is also the answer when there is no
    // area.
    Q_INVOKABLE bool addNote(const QString& title, const QString& text);
    // Items are named by id, here and in remove(), so a call does not depend on the item's place
    // in the list.
    Q_INVOKABLE void setIncluded(const QString& itemID, bool included);
    Q_INVOKABLE void remove(const QString& itemID);
    Q_INVOKABLE void dismissProblem();
    Q_INVOKABLE void turnOnAI();
    Q_INVOKABLE void setProposalChosen(const QString& path, bool chosen);
    Q_INVOKABLE void cancelProposal();
    Q_INVOKABLE void confirmProposal();
    // Takes a single offer, where leavePictures() takes a list of ids.
    Q_INVOKABLE void skipPictureOffer(const QString& offerID);
    Q_INVOKABLE void leavePictures(const QStringList& offerIDs);
    Q_INVOKABLE void describePictures();
    // This and the note helpers below take the text as an argument and keep nothing. A QML binding
    // that passes its field's text is therefore worked out again as the text changes, with no
    // signal needed.
    Q_INVOKABLE static int noteCharacters(const QString& text) {
        return App::ContextArea::noteCharacters(text);
    }
    Q_INVOKABLE static QString noteCounter(const QString& text) {
        return App::ContextArea::noteCounter(text);
    }
    // Can be asked before addNote() to enable a save control; addNote() here does not call it.
    Q_INVOKABLE static bool noteSavable(const QString& text) {
        return App::ContextArea::noteSavable(text);
    }
    Q_INVOKABLE static int noteLimit() { return App::ContextArea::noteLimit(); }

  signals:
    // Emitted from two places: relayed when the area emits its own signal of the same name, and
    // once directly whenever following() runs.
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

  private:
    // Null without a bridge. Const, so that the getters can use it, yet it gives a pointer through
    // which the operations change the area.
    App::ContextArea* area() const;
    // Has to emit the signals even when there is no area, since that is how bindings learn to drop
    // the old values.
    void following(const std::shared_ptr<Model::AppModel>& model) override;
};

}  // namespace OrvoUI::Screens

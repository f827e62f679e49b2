#pragma once
// Scrolls a summary and its translation side by side in step: the side the
// user scrolled last leads, the other follows through SummaryScrollMap over
// both sides' paragraph tops, which are measured once per side and kept
// while its editor frame, page size and text length stay the same. A scroll
// the synchronizer applies makes no leader and scrolls nothing back. Sides
// are held weakly and detach themselves when they go. Main thread.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>

Q_MOC_INCLUDE("OrvoUI/Screens/Summary/SummaryTextView.h")

#include <optional>
#include <vector>

namespace OrvoUI::Screens {

class SummaryScrollSynchronization;
class SummaryTextView;

// One side: a Flickable and the text view whose paragraphs it shows. Tests
// stand in for the measurements.
class SummaryScrollSide : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    Q_PROPERTY(OrvoUI::Screens::SummaryTextView* view MEMBER view_ NOTIFY viewChanged)
    Q_PROPERTY(bool original MEMBER original_ NOTIFY originalChanged)
    Q_PROPERTY(OrvoUI::Screens::SummaryScrollSynchronization* synchronization READ synchronization
                   WRITE setSynchronization NOTIFY synchronizationChanged)

  public:
    // What the measured tops depend on.
    struct Measure {
        QRectF editorFrame;
        QSizeF documentSize;
        int length = 0;
        bool operator==(const Measure&) const = default;
    };

    explicit SummaryScrollSide(QObject* parent = nullptr);
    ~SummaryScrollSide() override;

    QQuickItem* flickable() const { return flickable_; }
    void setFlickable(QQuickItem* flickable);
    SummaryScrollSynchronization* synchronization() const { return synchronization_; }
    void setSynchronization(SummaryScrollSynchronization* synchronization);
    bool isOriginal() const { return original_; }

    virtual double contentY() const;
    // Content height less viewport height, at least 0.
    virtual double scrollRange() const;
    virtual void scrollTo(double y);
    virtual Measure measure() const;
    // Paragraph tops in content coordinates.
    virtual std::vector<double> measureTops() const;

  signals:
    void flickableChanged();
    void viewChanged();
    void originalChanged();
    void synchronizationChanged();

  protected slots:
    // Called after every change of the content's position.
    void moved();

  private:
    QPointer<QQuickItem> flickable_;
    QPointer<SummaryTextView> view_;
    QPointer<SummaryScrollSynchronization> synchronization_;
    bool original_ = true;
    double lastY_ = 0;
};

class SummaryScrollSynchronization : public QObject {
    Q_OBJECT
    QML_ELEMENT

  public:
    explicit SummaryScrollSynchronization(QObject* parent = nullptr) : QObject(parent) {}

    // A side already in its place changes nothing; a new one is measured
    // anew and the follower synchronized.
    void attach(SummaryScrollSide* side, bool original);
    void detach(SummaryScrollSide* side);
    // After the side's text was replaced: measured again at the next step.
    Q_INVOKABLE void invalidate(OrvoUI::Screens::SummaryScrollSide* side);
    Q_INVOKABLE void synchronize();
    // The user scrolled the side: it leads, unless this scroll is ours.
    void lead(SummaryScrollSide* side);

    bool synchronizing() const { return synchronizing_; }
    SummaryScrollSide* leader() const { return leader_; }

  private:
    struct Geometry {
        SummaryScrollSide::Measure measure;
        std::vector<double> tops;
    };
    const std::vector<double>& tops(SummaryScrollSide& side);

    QPointer<SummaryScrollSide> original_;
    QPointer<SummaryScrollSide> translated_;
    QPointer<SummaryScrollSide> leader_;
    std::optional<Geometry> originalGeometry_;
    std::optional<Geometry> translatedGeometry_;
    bool synchronizing_ = false;
};

}  // namespace OrvoUI::Screens

/*
 * Puts the slide's formulas and behaviour within QML's reach. AIConsentRules holds no state: it
 * calls the geometry functions and converts their plain structs to Qt values. AIConsentSlideModel
 * follows a presenter to its bridge and on to the access area, and keeps one AIConsentSlideState
 * for the current area and request ID. User input goes through act() to that state, which reads
 * and writes progress through AreaProgress and reports feedback through HapticsRelay. Both
 * adapters are held by reference, so they must outlive the state.
 */
#include "OrvoUI/Sheets/AIAccess/AIConsentRules.h"

#include "OrvoUI/App/AppBridge.h"

namespace OrvoUI::Sheets {

namespace Geometry = AIConsentGeometry;

namespace {

QColor color(const Geometry::RGB8& rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

QPointF point(const Geometry::Offset& offset) {
    return {offset.x, offset.y};
}

}  // namespace

QList<AIConsentKeyframe> AIConsentRules::shakeKeyframes() {
    QList<AIConsentKeyframe> frames;
    // Seconds become whole milliseconds: 50, 60, 60 and 70. Adding 0.5 rounds to the nearest, as a
    // bare cast could lose a millisecond when the product falls just under a whole number.
    for (const auto& frame : Geometry::shakeKeyframes)
        frames.push_back({frame.value, static_cast<int>(frame.seconds * 1000 + 0.5)});
    return frames;
}

qreal AIConsentRules::travel(qreal width) {
    return Geometry::travel(width);
}

QRectF AIConsentRules::keyFrame(qreal width, qreal progress, qreal merge) {
    const auto rect = Geometry::keyFrame(width, progress, merge);
    return {rect.x, rect.y, rect.width, rect.height};
}

qreal AIConsentRules::fillWidth(qreal width, qreal progress) {
    return Geometry::fillWidth(width, progress);
}

qreal AIConsentRules::knobRadius(qreal merge) {
    return Geometry::knobRadius(merge);
}

qreal AIConsentRules::labelOpacity(qreal progress) {
    return Geometry::labelOpacity(progress);
}

qreal AIConsentRules::fillOpacity(qreal progress) {
    return Geometry::fillOpacity(progress);
}

qreal AIConsentRules::sheenCentre(qreal progress, bool complete) {
    return Geometry::sheenCentre(progress, complete);
}

qreal AIConsentRules::sheenPeak(bool dark, qreal merge) {
    return Geometry::sheenPeak(dark, merge);
}

QString AIConsentRules::valueText(qreal progress) {
    return QString::fromStdString(Geometry::valueText(progress));
}

AIConsentMetal AIConsentRules::metal(qreal progress, bool dark, bool pressed) {
    const auto metal = Geometry::metal(progress, dark, pressed);
    return {color(metal.top), color(metal.mid), color(metal.bottom), color(metal.fill),
            color(metal.glyph)};
}

// The caller passes Unix time, which is moved to the 2001 epoch first because the geometry's
// tremble expects that.
AIConsentTremble AIConsentRules::tremble(qreal unixSeconds, qreal progress) {
    const auto shift = Geometry::tremble(Geometry::sinceReferenceDate(unixSeconds), progress);
    return {point(shift.knob), point(shift.control)};
}

AIConsentPlacement AIConsentRules::cardPlacement(qreal windowWidth, qreal windowHeight) {
    const auto placement = Geometry::cardPlacement(windowWidth, windowHeight);
    return {placement.width, placement.top};
}

bool AIConsentRules::cardScrolls(qreal cardHeight, qreal windowHeight) {
    return Geometry::cardScrolls(cardHeight, windowHeight);
}

// The wording depends only on the target's kind and the request title, so the target is built
// without any further detail.
AIConsentTexts AIConsentRules::sheetTexts(int targetKind, const QString& requestTitle) {
    const auto texts = Geometry::sheetTexts(App::AIAccessArea::target(targetKind, QString()),
                                            requestTitle.toStdString());
    return {QString::fromStdString(texts.title), QString::fromStdString(texts.subtitle),
            QString::fromStdString(texts.canRead), QString::fromStdString(texts.footer)};
}

// Lets the slide state work on the area without owning it. The QPointer turns null if the area is
// destroyed first; progress then reads as 0 and updates, finishes and confirmations are dropped.
class AIConsentSlideModel::AreaProgress final : public AIConsentSlideState::Progress {
  public:
    explicit AreaProgress(QPointer<App::AIAccessArea> area) : area_(std::move(area)) {}
    double value() const override { return area_ ? area_->progress() : 0.0; }
    void update(double progress) override {
        if (area_) area_->updateSlide(progress);
    }
    void finish() override {
        if (area_) area_->finishSlide();
    }
    void confirm(const std::string& requestID) override {
        // What the model made of it shows in its state.
        if (area_) area_->confirm(QString::fromStdString(requestID));
    }

  private:
    QPointer<App::AIAccessArea> area_;
};

// The slide state keeps a reference to this relay for its whole life, so the real haptics can be
// swapped or removed without remaking the state and losing a drag. A null target means silence.
// The target is not owned and must be cleared through setHaptics before it is destroyed.
class AIConsentSlideModel::HapticsRelay final : public AIConsentHaptics {
  public:
    AIConsentHaptics* target = nullptr;
    void quarterReached() override {
        if (target) target->quarterReached();
    }
    void fellShort() override {
        if (target) target->fellShort();
    }
    void completed() override {
        if (target) target->completed();
    }
    void allowPressed() override {
        if (target) target->allowPressed();
    }
};

AIConsentSlideModel::AIConsentSlideModel(QObject* parent)
    : QObject(parent), relay_(std::make_unique<HapticsRelay>()) {}

// Defined here because deleting relay_ needs the complete HapticsRelay type, which exists only in
// this file.
AIConsentSlideModel::~AIConsentSlideModel() = default;

void AIConsentSlideModel::setBridge(App::AppBridge* bridge) {
    if (bridge == bridge_) return;
    bridge_ = bridge;
    setAccess(bridge ? bridge->aiAccess() : nullptr);
}

// The old presenter's connection is cut first, so a later bridge change there can't replace the
// new presenter's bridge.
void AIConsentSlideModel::setPresenter(App::AIAccessPresenter* presenter) {
    if (presenter == presenter_) return;
    disconnect(presenterBridge_);
    presenter_ = presenter;
    if (presenter)
        presenterBridge_ = connect(presenter, &App::Presenter::bridgeChanged, this, [this] {
            // Reads presenter_ when the signal arrives, so a presenter that has gone by then
            // leaves no bridge.
            setBridge(presenter_ ? presenter_->bridge() : nullptr);
        });
    setBridge(presenter ? presenter->bridge() : nullptr);
    emit accessChanged();
}

// Drops the old area's signals and slide state, then starts afresh on the new area. Passing null
// leaves the model with no state, and the getters fall back to their resting values.
void AIConsentSlideModel::setAccess(App::AIAccessArea* access) {
    if (access_ == access) return;
    if (access_) disconnect(access_, nullptr, this, nullptr);
    access_ = access;
    // The state goes before progress_, since it holds a reference to it.
    state_.reset();
    progress_.reset();
    if (access_) {
        connect(access_, &App::AIAccessArea::progressChanged, this,
                [this] { act([](AIConsentSlideState& s) { s.progressChanged(); }); });
        // Connected after the state's own handler: Qt runs slots in connection order, so the state
        // has taken in the new progress before QML is told to read it.
        connect(access_, &App::AIAccessArea::progressChanged, this,
                &AIConsentSlideModel::progressChanged);
    }
    // Made now: a control made at full slide starts merged.
    state();
    emit accessChanged();
    emit stateChanged();
    emit progressChanged();
}

// A new request gets a new state, so no drag, shake or merge carries over from the last one.
// progressChanged isn't emitted, because the area and its progress are the same.
void AIConsentSlideModel::setRequestID(const QString& requestID) {
    if (requestID_ == requestID) return;
    requestID_ = requestID;
    state_.reset();
    state();
    emit accessChanged();
    emit stateChanged();
}

// The value is kept even with no state, and state() hands it to the next one made.
void AIConsentSlideModel::setAnimates(bool animates) {
    if (animates_ == animates) return;
    animates_ = animates;
    if (state_) state_->setAnimates(animates);
    emit stateChanged();
}

void AIConsentSlideModel::setHaptics(AIConsentHaptics* haptics) {
    relay_->target = haptics;
}

// Makes the state on first need and returns the same one until setAccess or setRequestID drops it.
// Returns null while there is no area or the request ID is empty, so callers must check.
AIConsentSlideState* AIConsentSlideModel::state() {
    if (!access_ || requestID_.isEmpty()) return nullptr;
    if (!state_) {
        // Replacing progress_ is sound here only because no state exists at this point to refer to
        // the old one.
        progress_ = std::make_unique<AreaProgress>(access_);
        state_ =
            std::make_unique<AIConsentSlideState>(*progress_, *relay_, requestID_.toStdString());
        state_->setAnimates(animates_);
    }
    return state_.get();
}

// The one path by which input reaches the state. stateChanged follows each step, whether or not
// the step altered anything; without a state the step is skipped and nothing is emitted.
template <class Step>
void AIConsentSlideModel::act(Step&& step) {
    if (AIConsentSlideState* s = state()) {
        step(*s);
        emit stateChanged();
    }
}

// This and the getters below read state_ directly instead of calling state(), so a QML binding
// never creates a state by reading a property.
bool AIConsentSlideModel::dragging() const {
    return state_ && state_->dragging();
}

bool AIConsentSlideModel::needsFullSlide() const {
    return state_ && state_->needsFullSlide();
}

qint64 AIConsentSlideModel::shake() const {
    return state_ ? state_->shake() : 0;
}

qreal AIConsentSlideModel::merge() const {
    return state_ ? state_->merge() : 0.0;
}

bool AIConsentSlideModel::complete() const {
    return state_ && state_->complete();
}

// act() returns nothing, so the answer comes out through the captured variable and stays false
// when there is no state to take the drag.
bool AIConsentSlideModel::dragChanged(qreal width, qreal startX, qreal translationX) {
    bool held = false;
    act([&](AIConsentSlideState& s) { held = s.dragChanged(width, startX, translationX); });
    return held;
}

void AIConsentSlideModel::dragEnded() {
    act([](AIConsentSlideState& s) { s.dragEnded(); });
}

void AIConsentSlideModel::stepRight() {
    act([](AIConsentSlideState& s) { s.stepRight(); });
}

void AIConsentSlideModel::stepLeft() {
    act([](AIConsentSlideState& s) { s.stepLeft(); });
}

void AIConsentSlideModel::pressAllow() {
    act([](AIConsentSlideState& s) { s.pressAllow(); });
}

}  // namespace OrvoUI::Sheets

#include "OrvoUI/App/Areas/ToastArea.h"

#include "OrvoUI/Model/Areas/AppModelToasts.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = Model::AppModelTopic;
using ToastsTopic = Model::AppModelToastsTopic;

}  // namespace

ToastArea::ToastArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("toast", std::move(model), parent) {
    static constexpr Entry<ToastArea> table[] = {
        {ToastsTopic::toast, &ToastArea::textChanged},
        {ToastsTopic::toastCountdown, &ToastArea::countdownChanged},
        {ToastsTopic::undoSeconds, &ToastArea::undoSecondsChanged},
    };
    setTable(table);
}

bool ToastArea::shown() const {
    return read<bool>([](const AppModel& m) { return toastsOf(m).toast().has_value(); });
}

QString ToastArea::text() const {
    return read<QString>([](const AppModel& m) {
        return QString::fromStdString(toastsOf(m).toast().value_or(std::string{}));
    });
}

bool ToastArea::failure() const {
    return read<bool>(
        [](const AppModel& m) { return toastsOf(m).toastKind() == Model::ToastKind::failure; });
}

bool ToastArea::guidance() const {
    return read<bool>(
        [](const AppModel& m) { return toastsOf(m).toastKind() == Model::ToastKind::guidance; });
}

bool ToastArea::opens() const {
    return read<bool>([](const AppModel& m) { return toastsOf(m).toastOpens(); });
}

bool ToastArea::hasUndo() const {
    return read<bool>([](const AppModel& m) { return toastsOf(m).toastCountdown().has_value(); });
}

ToastCountdown ToastArea::countdown() const {
    return read<ToastCountdown>([](const AppModel& m) {
        return ToastCountdown(toastsOf(m).toastCountdown().value_or(Model::ToastCountdown{}));
    });
}

double ToastArea::undoSeconds() const {
    return read<double>([](const AppModel& m) { return toastsOf(m).undoSeconds.get(); }, 8.0);
}

void ToastArea::setUndoSeconds(double seconds) {
    act([seconds](AppModel& m) { toastsOf(m).keepUndoFor(seconds); });
}

void ToastArea::dismissToast(bool undo) {
    act([undo](AppModel& m) { toastsOf(m).dismissToast(undo); });
}

void ToastArea::openToast() {
    act([](AppModel& m) { toastsOf(m).openToast(); });
}

}  // namespace OrvoUI::App

#pragma once
// The main window's presenter, which the root view makes over the bridge:
// it owns the presenters of the window's chrome, the consent request's AI
// access and the sidebar's reads (both sidebars, docked and floating, show
// the one), which follow its model. Main thread only.

#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/App/ScreenModels/AIAccessPresenter.h"
#include "OrvoUI/App/Window/SidebarPresenter.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace OrvoUI::App {

class RootPresenter : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AIAccessPresenter* access READ access CONSTANT)
    Q_PROPERTY(OrvoUI::App::SidebarPresenter* sidebar READ sidebar CONSTANT)

  public:
    explicit RootPresenter(QObject* parent = nullptr) : Presenter(parent) {}

    AIAccessPresenter* access() const { return access_; }
    SidebarPresenter* sidebar() const { return sidebar_; }

  private:
    AIAccessPresenter* const access_ = makePart<AIAccessPresenter>();
    SidebarPresenter* const sidebar_ = makePart<SidebarPresenter>();
};

}  // namespace OrvoUI::App

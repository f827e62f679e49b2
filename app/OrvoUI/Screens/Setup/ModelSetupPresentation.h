#pragma once
// What the speech model setup screen shows for one setup value: its title,
// message, progress bar and buttons, as plain values (the screen binds to
// `ModelSetupPresenter`, which follows the gate's setup and forwards the
// buttons' actions).

#include "OrvoUI/App/Areas/GateArea.h"
#include "OrvoUI/Model/ModelSetup.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <string>

namespace OrvoUI::Screens {

struct ModelSetupPresentation {
    enum class Bar { none, determinate, indeterminate };
    // The buttons under the bar: "Download" while idle, "Cancel download"
    // while running, "Try again" and "Sign out" (in the bar's place) after a
    // failure.
    enum class Buttons { download, cancel, retry };

    std::string title;
    std::string message;
    Bar bar = Bar::indeterminate;
    double fraction = 0;  // 0...1, for a determinate bar
    Buttons buttons = Buttons::download;

    bool operator==(const ModelSetupPresentation&) const = default;
};

// A fraction that is not a finite number gives no percent and an
// indeterminate bar; one outside 0...1 is taken at the nearer end.
ModelSetupPresentation present(const Model::ModelSetup& setup);

// The screen's view of `AppBridge.gate`.
class ModelSetupPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::GateArea* gate READ gate WRITE setGate NOTIFY gateChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // "none", "determinate" or "indeterminate".
    Q_PROPERTY(QString bar READ bar NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    // "download", "cancel" or "retry".
    Q_PROPERTY(QString buttons READ buttons NOTIFY changed)

  public:
    explicit ModelSetupPresenter(QObject* parent = nullptr);

    App::GateArea* gate() const { return gate_; }
    void setGate(App::GateArea* gate);
    QString title() const;
    QString message() const;
    QString bar() const;
    double fraction() const { return shown_.fraction; }
    QString buttons() const;

    Q_INVOKABLE void download();
    // Acts only while the gate's current setup runs.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void signOut();

  signals:
    void gateChanged();
    void changed();

  private:
    void refresh();

    QPointer<App::GateArea> gate_;
    QMetaObject::Connection follow_;
    ModelSetupPresentation shown_ = present(Model::ModelSetup::idle());
};

}  // namespace OrvoUI::Screens

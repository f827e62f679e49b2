#pragma once
// The spring-loaded opening of a closed outline entry: a drag that rests on
// it for `delay` seconds opens it. Each change of `targeted` ends the wait
// under way and, when the drag has come onto a closed entry, starts a new
// one on the view executor; the wait ends with the object too, so an entry
// that goes away opens nothing. An entry without a disclosure, or an open
// one, is never opened this way.
//
//     SpringLoad { targeted: row.targeted; closed: row.expanded === false
//                  onOpen: row.expandOnHover() }

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <optional>
#include <stop_token>

namespace OrvoUI::App {

class SpringLoad : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool targeted READ targeted WRITE setTargeted NOTIFY targetedChanged)
    Q_PROPERTY(bool closed READ closed WRITE setClosed NOTIFY closedChanged)
    Q_PROPERTY(double delay READ delay CONSTANT)

  public:
    static constexpr double restSeconds = 0.45;

    explicit SpringLoad(QObject* parent = nullptr) : QObject(parent) {}
    ~SpringLoad() override;

    bool targeted() const { return targeted_; }
    void setTargeted(bool targeted);
    bool closed() const { return closed_; }
    void setClosed(bool closed);
    double delay() const { return restSeconds; }

  signals:
    void targetedChanged();
    void closedChanged();
    void open();

  private:
    void cancel();

    bool targeted_ = false;
    bool closed_ = false;
    std::optional<std::stop_source> waiting_;
};

}  // namespace OrvoUI::App

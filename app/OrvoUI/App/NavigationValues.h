#pragma once
// Where the window is, as QML reads it: the screen on show, the sheet over
// it and the sidebar's navigation rows. Read-only value types, each made
// from the model's record and holding it, so C++ callers get the record back
// unchanged.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/Model/NavSection.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/SheetKind.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace OrvoUI::App {

class Screen {
    Q_GADGET
    QML_VALUE_TYPE(screen)
    Q_PROPERTY(OrvoUI::App::AppEnums::Screen kind READ kind CONSTANT)
    Q_PROPERTY(QString meetingID READ meetingID CONSTANT)               // detail
    Q_PROPERTY(OrvoUI::App::AppEnums::DetailTab tab READ tab CONSTANT)  // detail
    Q_PROPERTY(QString personID READ personID CONSTANT)                 // people
    // The sidebar section; none for settings.
    Q_PROPERTY(bool hasSection READ hasSection CONSTANT)
    Q_PROPERTY(OrvoUI::App::AppEnums::NavSection section READ section CONSTANT)

  public:
    Screen() = default;
    explicit Screen(Model::Screen screen) : value_(std::move(screen)) {}

    const Model::Screen& value() const { return value_; }
    AppEnums::Screen kind() const { return convertEnum<AppEnums::Screen>(value_.kind); }
    QString meetingID() const { return QString::fromStdString(value_.meetingID); }
    AppEnums::DetailTab tab() const { return convertEnum<AppEnums::DetailTab>(value_.tab); }
    QString personID() const { return QString::fromStdString(value_.personID); }
    bool hasSection() const { return value_.section().has_value(); }
    AppEnums::NavSection section() const;

    bool operator==(const Screen& other) const { return value_ == other.value_; }

  private:
    Model::Screen value_;
};

class SheetKind {
    Q_GADGET
    QML_VALUE_TYPE(sheetKind)
    Q_PROPERTY(OrvoUI::App::AppEnums::Sheet kind READ kind CONSTANT)
    Q_PROPERTY(int step READ step CONSTANT)  // endOfMeeting's page
    // The meeting, workspace or term the sheet is for; "" with none.
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(bool hasID READ hasID CONSTANT)

  public:
    SheetKind() = default;
    explicit SheetKind(Model::SheetKind sheet) : value_(std::move(sheet)) {}

    const Model::SheetKind& value() const { return value_; }
    AppEnums::Sheet kind() const { return convertEnum<AppEnums::Sheet>(value_.kind); }
    int step() const { return static_cast<int>(value_.step); }
    QString id() const { return QString::fromStdString(value_.id.value_or(std::string{})); }
    bool hasID() const { return value_.id.has_value(); }

    bool operator==(const SheetKind& other) const { return value_ == other.value_; }

  private:
    Model::SheetKind value_;
};

// A navigation row of the sidebar: `id` the section's raw value (also its
// command's id), `icon` a raw icon name.
class NavSectionRow {
    Q_GADGET
    QML_VALUE_TYPE(navSectionRow)
    Q_PROPERTY(OrvoUI::App::AppEnums::NavSection section READ section CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)

  public:
    NavSectionRow() = default;
    explicit NavSectionRow(Model::NavSection section) : value_(section) {}

    Model::NavSection value() const { return value_; }
    AppEnums::NavSection section() const { return convertEnum<AppEnums::NavSection>(value_); }
    QString id() const;
    QString label() const;
    QString icon() const;

    bool operator==(const NavSectionRow&) const = default;

  private:
    Model::NavSection value_ = Model::NavSection::home;
};

}  // namespace OrvoUI::App

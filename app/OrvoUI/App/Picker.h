#pragma once
// Asks the user for folders the app may read, several at once. The answer
// comes back later on the main thread, once the dialog closes; a caller that
// is gone by then gets nothing. `PortalPicker` asks the desktop portal's file
// chooser (Qt's own folder dialog chooses one folder only); without a portal
// the outcome is `unavailable` and the caller opens its own dialog.
// `ScriptedPicker` stands in for it in tests: it keeps each request until
// the test answers it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QWindow>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace OrvoUI::App {

struct PickOutcome {
    enum class Kind { chosen, cancelled, unavailable };
    Kind kind = Kind::cancelled;
    std::vector<QUrl> urls{};  // in the order the dialog gave them; only when chosen
};

class Picker {
  public:
    using Answer = std::function<void(PickOutcome)>;
    virtual ~Picker() = default;
    // Opens a dialog for several folders, its accept button reading
    // `acceptLabel`; `answer` runs once, and only while `context` lives.
    virtual void pickFolders(const QString& title, const QString& acceptLabel, QObject* context,
                             Answer answer) = 0;
    // The same for one folder; by default the several-folder dialog.
    virtual void pickFolder(const QString& title, const QString& acceptLabel, QObject* context,
                            Answer answer) {
        pickFolders(title, acceptLabel, context, std::move(answer));
    }
};

class PortalPicker : public Picker {
  public:
    // On the session bus, or on the bus connection of that name.
    PortalPicker();
    explicit PortalPicker(QString connectionName);
    void pickFolders(const QString& title, const QString& acceptLabel, QObject* context,
                     Answer answer) override;
    void pickFolder(const QString& title, const QString& acceptLabel, QObject* context,
                    Answer answer) override;

    // The portal's request options for a folder choice.
    static QVariantMap folderOptions(const QString& acceptLabel, const QString& token,
                                     bool multiple = true);
    // The outcome of a portal response: 0 is chosen (with its "uris"), 1 a
    // cancel, anything else a failure, which lets the caller fall back.
    static PickOutcome outcome(uint response, const QVariantMap& results);
    // How the portal is told which window its dialog belongs to, so that it
    // opens over that window and not as a window of its own: "x11:" and the
    // window's id in hex on X11. Empty elsewhere and without a window, as a
    // Wayland surface must be exported before it has such a name.
    static QString parentWindowHandle(QStringView platform, WId window);

  private:
    void pick(const QString& title, const QString& acceptLabel, bool multiple, QObject* context,
              Answer answer);

    QString connectionName_;
};

class ScriptedPicker : public Picker {
  public:
    void pickFolders(const QString& title, const QString& acceptLabel, QObject* context,
                     Answer answer) override;

    int waiting() const { return static_cast<int>(requests_.size()); }
    QString lastAcceptLabel() const { return lastAcceptLabel_; }
    // Answers the oldest request; false when none waits.
    bool answer(PickOutcome outcome);

  private:
    struct Request {
        QPointer<QObject> context;
        Answer answer;
    };
    std::vector<Request> requests_;
    QString lastAcceptLabel_;
};

}  // namespace OrvoUI::App

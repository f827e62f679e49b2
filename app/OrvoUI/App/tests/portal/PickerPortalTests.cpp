// Runs on a private session bus (dbus-run-session), on which the test
// itself serves the portal's file chooser: a folder choice asks for several
// folders under the accept label and reads the chosen URIs from the
// response (sent at once, before the reply to the call), a cancel, and no
// portal on the bus. The one-folder chooser asks the portal for one folder
// and, with no portal, opens Qt's folder dialog, which answers the folder
// shown (a folder without subfolders too), not a child of it. The program
// is a widget application on the offscreen platform, as the app is one.

#include "OrvoUI/App/FolderChooser.h"
#include "OrvoUI/App/Picker.h"
#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QWindow>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace OrvoUI::App {
namespace {

const QString chooserService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString chooserPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The file chooser, served from a connection of its own; it answers every
// request with `response` and `uris` on the request's path.
class FakeFileChooser : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

  public:
    FakeFileChooser(uint response, QStringList uris)
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("fake-chooser"))),
          response_(response),
          uris_(std::move(uris)) {
        registered_ = bus_.registerObject(chooserPath, this, QDBusConnection::ExportAllSlots) &&
                      bus_.registerService(chooserService);
    }
    ~FakeFileChooser() override {
        bus_.unregisterService(chooserService);
        bus_.unregisterObject(chooserPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-chooser"));
    }

    bool registered() const { return registered_; }
    QString title;
    QVariantMap options;

  public slots:
    QDBusObjectPath OpenFile(const QString&, const QString& title, const QVariantMap& options) {
        this->title = title;
        this->options = options;
        QString sender = message().service();
        sender.remove(0, 1);
        sender.replace('.', '_');
        const QString path = chooserPath + QStringLiteral("/request/") + sender + '/' +
                             options.value(QStringLiteral("handle_token")).toString();
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response_ << QVariantMap{{QStringLiteral("uris"), uris_}};
        bus_.send(signal);
        return QDBusObjectPath(path);
    }

  private:
    QDBusConnection bus_;
    uint response_;
    QStringList uris_;
    bool registered_ = false;
};

std::optional<PickOutcome> pickOnBus() {
    PortalPicker picker;
    QObject context;
    std::optional<PickOutcome> got;
    picker.pickFolders(QStringLiteral("Folders the agent may read"), QStringLiteral("Allow"),
                       &context, [&](PickOutcome outcome) { got = std::move(outcome); });
    platform::testing::eventually([&] {
        QCoreApplication::processEvents();
        return got.has_value();
    });
    return got;
}

TEST(PortalPickerOnBus, AFolderChoiceReadsTheChosenFolders) {
    FakeFileChooser chooser(
        0, {QStringLiteral("file:///home/me/Documents"), QStringLiteral("file:///srv/Work")});
    ASSERT_TRUE(chooser.registered());
    const auto got = pickOnBus();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, PickOutcome::Kind::chosen);
    ASSERT_EQ(got->urls.size(), 2u);
    EXPECT_EQ(got->urls[0].toLocalFile(), QStringLiteral("/home/me/Documents"));
    EXPECT_EQ(got->urls[1].toLocalFile(), QStringLiteral("/srv/Work"));
    EXPECT_EQ(chooser.title, QStringLiteral("Folders the agent may read"));
    EXPECT_EQ(chooser.options.value("directory"), QVariant(true));
    EXPECT_EQ(chooser.options.value("multiple"), QVariant(true));
    EXPECT_EQ(chooser.options.value("accept_label"), QVariant(QStringLiteral("Allow")));
}

TEST(PortalPickerOnBus, ACancelAndAMissingPortal) {
    {
        FakeFileChooser chooser(1, {});
        ASSERT_TRUE(chooser.registered());
        const auto got = pickOnBus();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->kind, PickOutcome::Kind::cancelled);
    }
    const auto got = pickOnBus();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->kind, PickOutcome::Kind::unavailable);
}

// The one answer of a chooser, once it came (or nothing after a while).
std::optional<QUrl> answerOf(FolderChooser& chooser, const std::function<void()>& meanwhile = {}) {
    std::optional<QUrl> got;
    QObject::connect(&chooser, &FolderChooser::chosen, [&](const QUrl& folder) { got = folder; });
    chooser.open();
    if (meanwhile) meanwhile();
    platform::testing::eventually([&] {
        QCoreApplication::processEvents();
        return got.has_value() || !chooser.isVisible();
    });
    return got;
}

TEST(PortalPickerOnBus, TheFolderChooserAsksThePortalForOneFolder) {
    FakeFileChooser portal(0, {QStringLiteral("file:///media/usb/models")});
    ASSERT_TRUE(portal.registered());
    FolderChooser chooser;
    chooser.setTitle(QStringLiteral("Choose the folder"));
    chooser.setAcceptLabel(QStringLiteral("Use Folder"));
    const auto got = answerOf(chooser);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->toLocalFile(), QStringLiteral("/media/usb/models"));
    EXPECT_EQ(portal.options.value("multiple"), QVariant(false));
    EXPECT_EQ(portal.options.value("directory"), QVariant(true));
    EXPECT_EQ(portal.options.value("accept_label"), QVariant(QStringLiteral("Use Folder")));
    EXPECT_EQ(chooser.dialog(), nullptr) << "the portal chose; no dialog of Qt's";
}

// Qt's dialog while it is open, at `folder`, and its accept button.
QAbstractButton* acceptIn(FolderChooser& chooser, const std::filesystem::path& folder) {
    QFileDialog* dialog = nullptr;
    platform::testing::eventually([&] {
        QCoreApplication::processEvents();
        dialog = chooser.dialog();
        return dialog != nullptr;
    });
    if (!dialog) return nullptr;
    dialog->setDirectory(QString::fromStdString(folder.string()));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    auto* box = dialog->findChild<QDialogButtonBox*>();
    if (!box) return nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) return button;
    return nullptr;
}

TEST(PortalPickerOnBus, WithoutAPortalQtsDialogAnswersTheFolderShown) {
    platform::testing::TemporaryFolder folder("orvo-chooser");
    std::filesystem::create_directories(folder / "models" / "kestrova" / "Qwen3-ASR");
    std::filesystem::create_directories(folder / "empty");
    struct Case {
        const char* name;
        std::filesystem::path shown;
    };
    for (const Case& c : {Case{"a folder with subfolders", folder / "models"},
                          Case{"a folder without subfolders", folder / "empty"}}) {
        SCOPED_TRACE(c.name);
        FolderChooser chooser;
        chooser.setAcceptLabel(QStringLiteral("Use Folder"));
        const auto got = answerOf(chooser, [&] {
            QAbstractButton* accept = acceptIn(chooser, c.shown);
            ASSERT_NE(accept, nullptr);
            EXPECT_EQ(accept->text(), QStringLiteral("Use Folder"));
            EXPECT_TRUE(accept->isEnabled());
            accept->click();
        });
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->toLocalFile(), QString::fromStdString(c.shown.string()));
        EXPECT_FALSE(chooser.isVisible());
    }

    // Cancelled: no answer, and the chooser opens again. The dialog belongs
    // to the window it was asked from, so it gets no taskbar entry of its own.
    QWindow main;
    main.resize(400, 300);
    main.show();
    main.requestActivate();
    platform::testing::eventually([&] {
        QCoreApplication::processEvents();
        return QGuiApplication::focusWindow() == &main;
    });
    ASSERT_EQ(QGuiApplication::focusWindow(), &main);
    FolderChooser chooser;
    const auto got = answerOf(chooser, [&] {
        ASSERT_NE(acceptIn(chooser, folder.path()), nullptr);
        ASSERT_NE(chooser.dialog()->windowHandle(), nullptr);
        EXPECT_EQ(chooser.dialog()->windowHandle()->transientParent(), &main);
        chooser.dialog()->reject();
    });
    EXPECT_FALSE(got.has_value());
    EXPECT_FALSE(chooser.isVisible());
}

}  // namespace
}  // namespace OrvoUI::App

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "PickerPortalTests.moc"

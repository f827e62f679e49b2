// Runs on a private session bus (dbus-run-session), on which the test
// itself serves the portal's file chooser: a folder choice asks for several
// folders under the accept label and reads the chosen URIs from the
// response (sent at once, before the reply to the call), a cancel, and no
// portal on the bus.

#include "OrvoUI/App/Picker.h"
#include "testing/Deadline.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace OrvoUI::App

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "PickerPortalTests.moc"

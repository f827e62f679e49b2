#include "OrvoUI/App/SoundSettings.h"

#include <QProcess>
#include <QStandardPaths>

#include <utility>

namespace OrvoUI::App {

namespace {

class SystemLauncher final : public ProgramLauncher {
  public:
    QString find(const QString& program) const override {
        return QStandardPaths::findExecutable(program);
    }
    bool startDetached(const QString& path, const QStringList& arguments) override {
        return QProcess::startDetached(path, arguments);
    }
};

}  // namespace

std::shared_ptr<ProgramLauncher> ProgramLauncher::system() {
    return std::make_shared<SystemLauncher>();
}

namespace SoundSettings {

bool open(ProgramLauncher& launcher) {
    const std::pair<const char*, QStringList> candidates[] = {
        {"gnome-control-center", {QStringLiteral("sound")}},
        {"pavucontrol", {}},
    };
    for (const auto& [program, arguments] : candidates) {
        const QString path = launcher.find(QString::fromLatin1(program));
        if (!path.isEmpty() && launcher.startDetached(path, arguments)) return true;
    }
    return false;
}

}  // namespace SoundSettings

}  // namespace OrvoUI::App

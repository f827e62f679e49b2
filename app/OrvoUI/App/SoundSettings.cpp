/*
 * Looks programs up and starts them as processes, and on top of that opens a sound settings
 * program. SoundSettings::open goes through a fixed list of candidates, asks the launcher for each
 * one's path, and stops at the first that starts. The launcher keeps no state of its own. A run
 * that must report its outcome has a process object that lives until its signals delete it.
 */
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
    void run(const QString& path, const QStringList& arguments,
             std::function<void(bool succeeded)> done) override {
        // Owned by no one, so that quitting the app neither kills a program
        // that still runs (a browser xdg-open waits for) nor waits for it;
        // it goes once the program has ended.
        auto* process = new QProcess;
        process->setProgram(path);
        process->setArguments(arguments);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setInputChannelMode(QProcess::ForwardedInputChannel);
        // Both handlers share one callback. The first to need it swaps in null before calling, so
        // `done` is told at most once.
        auto told = std::make_shared<std::function<void(bool)>>(std::move(done));
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [process, told](QProcess::ProcessError error) {
                             // Other errors, such as a crash, are left to `finished`. It never
                             // comes after a failed start, so that case reports and deletes here.
                             if (error != QProcess::FailedToStart || !*told) return;
                             std::exchange(*told, nullptr)(false);
                             process->deleteLater();
                         });
        QObject::connect(process, &QProcess::finished, process,
                         [process, told](int code, QProcess::ExitStatus status) {
                             // A crash counts as failure whatever its code, as does a normal exit
                             // with code 1.
                             if (*told)
                                 std::exchange(
                                     *told, nullptr)(status == QProcess::NormalExit && code == 0);
                             process->deleteLater();
                         });
        // Started last, so that a failure to start finds its handler connected.
        process->start();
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
    // With gnome-control-center missing, its path is empty and pavucontrol is tried; a program
    // found but not started is passed over the same way.
    for (const auto& [program, arguments] : candidates) {
        const QString path = launcher.find(QString::fromLatin1(program));
        if (!path.isEmpty() && launcher.startDetached(path, arguments)) return true;
    }
    return false;
}

}  // namespace SoundSettings

}  // namespace OrvoUI::App

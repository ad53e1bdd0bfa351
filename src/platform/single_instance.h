// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

namespace orvel {

// One running application per user and service. The first instance holds a lock and listens
// on a local socket in the user's private runtime folder (the folder must be the user's own
// with mode 0700; the socket is made 0600 and only peers of the same user are heard). A later
// start hands its request to the first ("show the window", "open task N") and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        // This process runs the application and listens for requests.
        primary,
        // The running instance took the request; this process should end.
        handedOff,
        // No instance could be reached nor become primary; this process runs on its own.
        alone,
    };

    // folder: the private runtime folder; name: the socket's name in it.
    SingleInstance(QString folder, QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The folder and name of the application: the runtime folder, and a name that tells the
    // service address apart, so that instances on different services do not meet.
    [[nodiscard]] static QString defaultFolder();
    [[nodiscard]] static QString nameFor(const QString& apiBase);

    // Becomes the primary instance, or hands `task` (nothing: just show the window) to the one
    // that runs, waiting at most timeoutMs for it to answer.
    Role claim(std::optional<std::int64_t> task, int timeoutMs = 3000);

    // The request text: "show" or "open N". Nothing for anything else.
    [[nodiscard]] static QByteArray requestFor(std::optional<std::int64_t> task);
    [[nodiscard]] static std::optional<std::optional<std::int64_t>> readRequest(const QByteArray& line);

    // Why the last claim ran alone, for the log.
    [[nodiscard]] QString problem() const { return m_problem; }

Q_SIGNALS:
    // A later start asked for the window (task empty) or for a task.
    void requested(std::optional<std::int64_t> task);

private:
    [[nodiscard]] bool folderIsPrivate();
    [[nodiscard]] bool handOff(const QByteArray& request, int timeoutMs);
    bool listen();
    void onConnection();

    QString m_folder;
    QString m_name;
    QString m_problem;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace orvel

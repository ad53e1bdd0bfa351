// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/xdg_integration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace orvel::xdg {

namespace {

// Registers the program with the desktop by writing per-user files: an autostart entry for the
// agent, and a link handler entry with its line in mimeapps.list. Both install functions first
// step aside for build folders and installed entries, then build the command with execLine(), put
// it into an entry text and pass that to writeIfChanged(). The text builders touch no files.
// Functions that return an optional string as their result report an error with it, so there an
// empty optional means success or nothing to do; in execLine(), quoteArgument() and readText() it
// means failure.
const QString kLinkMimeType = QStringLiteral("x-scheme-handler/orvel");
const QString kLinkDesktopId = QStringLiteral("orvel-link.desktop");
const QString kAgentDesktopId = QStringLiteral("orvel-agent.desktop");

bool isReserved(QChar c)
{
    // A newline need not be listed, because quoteArgument() turns away control characters before
    // it asks here.
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// One argument as the Exec key wants it, before the string-value escaping of the file.
std::optional<QString> quoteArgument(const QString& argument)
{
    // An empty argument has to become a pair of quotes, or it would vanish between the spaces of
    // the line.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument) {
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
        needsQuotes = needsQuotes || isReserved(c);
    }
    if (!needsQuotes)
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // These four keep a special meaning inside double quotes, so each gets a backslash: a$b
        // becomes "a\$b". Other reserved characters, such as a space, need only the quotes.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

bool isFieldCode(const QString& argument)
{
    // Goes by shape alone: any two characters that start with a percent sign count, %u as well as
    // %%. A longer text such as %ab is an ordinary argument and gets its percent sign doubled in
    // execLine().
    return argument.size() == 2 && argument.front() == QLatin1Char('%');
}

std::optional<QString> readText(const QString& path)
{
    QFile file(path);
    // A missing file is a normal start and reads as empty text; only a file that exists but does
    // not open gives nothing. installLinkHandler() relies on the difference.
    if (!file.exists())
        return QString();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

std::optional<QString> writeIfChanged(const QString& path, const QString& text)
{
    QFile current(path);
    // Unchanged content is left alone, so repeated installs do not touch the file. A missing file
    // fails to open and falls through to the write.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text.toUtf8())
        return std::nullopt;
    current.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create the folder of %1").arg(path);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure keeps
    // the old content. A failed write() also makes commit() fail, so its result needs no check of
    // its own.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    file.write(text.toUtf8());
    if (!file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

QString writableDir(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}

// The folders of an XDG search path variable, or its default when unset or empty.
QStringList searchDirs(const char* variable, const QString& fallback)
{
    QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        value = fallback;
    // For example "/etc/xdg:local::/opt/xdg" gives /etc/xdg and /opt/xdg: the empty piece is
    // skipped by the split and the relative one by the check.
    QStringList dirs;
    for (const QString& dir : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative entries are invalid and ignored.
        if (QDir::isAbsolutePath(dir))
            dirs << dir;
    }
    return dirs;
}

bool foundIn(const QStringList& dirs, const QString& relative)
{
    for (const QString& dir : dirs) {
        if (QFileInfo::exists(dir + QLatin1Char('/') + relative))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> execLine(const QStringList& arguments)
{
    QStringList parts;
    for (const QString& argument : arguments) {
        // Field codes skip the steps below, as doubling the percent sign would turn %u into
        // literal text.
        if (isFieldCode(argument)) {
            parts << argument;
            continue;
        }
        std::optional<QString> quoted = quoteArgument(argument);
        if (!quoted)
            return std::nullopt;
        // A literal percent sign is written twice so that it is not read as a field code,
        // and the whole value then gets the backslash escaping of every string value.
        quoted->replace(QLatin1Char('%'), QStringLiteral("%%"));
        // Must follow the quoting, so that the backslashes added there are doubled as well:
        // /opt/a$b is first "/opt/a\$b" and then "/opt/a\\$b". A backslash in the path itself ends
        // up as four.
        quoted->replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        parts << *quoted;
    }
    return parts.join(QLatin1Char(' '));
}

QString agentAutostartEntry(const QString& exec)
{
    // exec goes in as it is, so it must come from execLine(), already quoted and escaped.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=orvel background refresh\n"
                          "Comment=Keeps the orvel widget and reminders up to date\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(exec);
}

QString linkHandlerEntry(const QString& exec)
{
    // Both values go in through one arg() call, which does not search inserted text for markers.
    // With two chained calls, a path holding %2 would have the MIME type put into it.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=orvel\n"
                          "Comment=Opens links from the orvel desktop widget\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=%2;\n")
        .arg(exec, kLinkMimeType);
}

QString withDefaultHandler(const QString& mimeapps, const QString& mimeType, const QString& desktopId)
{
    static const QString group = QStringLiteral("[Default Applications]");
    const QString entry = mimeType + QLatin1Char('=') + desktopId + QLatin1Char(';');

    QStringList lines = mimeapps.split(QLatin1Char('\n'));
    // A file ending in a newline splits into a last empty piece; it is put back at the end.
    const bool endedWithNewline = mimeapps.isEmpty() || mimeapps.endsWith(QLatin1Char('\n'));
    // Empty text also splits into one empty piece, so it leaves no lines at all here.
    if (endedWithNewline)
        lines.removeLast();

    qsizetype groupStart = -1;
    // Stays at the end of the list when no other group follows.
    qsizetype groupEnd = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!line.startsWith(QLatin1Char('[')))
            continue;
        // The first header after the wanted group ends it. Lines in later groups, such as added
        // associations, may name the same type and must not be changed.
        if (groupStart >= 0) {
            groupEnd = i;
            break;
        }
        if (line == group)
            groupStart = i;
    }

    if (groupStart < 0) {
        // A blank line sets the new group off from what stands before it, unless one is there
        // already or the text is empty.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << group << entry;
    } else {
        qsizetype insertAt = groupStart + 1;
        bool replaced = false;
        for (qsizetype i = groupStart + 1; i < groupEnd; ++i) {
            const QString line = lines[i];
            // Moves behind the last line with content, so that blank lines before the next group
            // stay there. With the header at 0, one entry at 1, a blank at 2 and the next header
            // at 3, the new line goes in at 2.
            if (!line.trimmed().isEmpty())
                insertAt = i + 1;
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // Spaces around the key are ignored. The loop goes on after a match, so duplicate
            // lines for the type all get the new handler.
            if (eq > 0 && line.left(eq).trimmed() == mimeType) {
                lines[i] = entry;
                replaced = true;
            }
        }
        if (!replaced)
            lines.insert(insertAt, entry);
    }
    // The result ends in a newline even when the input did not. Text that already has the entry
    // and a final newline comes back unchanged, so writeIfChanged() then leaves the file alone.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool runsFromBuildFolder(const QString& program)
{
    // The programs live a few levels below the build folder (build/default/src/app/orvel).
    constexpr int levels = 6;
    QDir dir = QFileInfo(program).absoluteDir();
    // The program's own folder is the first of the six looked at. For build/default/src/app/orvel
    // the search goes through app and src and finds a cache file in default on the third round. It
    // ends early at the root, where cdUp() fails.
    for (int i = 0; i < levels; ++i) {
        if (dir.exists(QStringLiteral("CMakeCache.txt")))
            return true;
        if (!dir.cdUp())
            break;
    }
    return false;
}

bool agentAutostartInstalled()
{
    return foundIn(searchDirs("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")),
                   QStringLiteral("autostart/") + kAgentDesktopId);
}

bool linkHandlerInstalled()
{
    return foundIn(searchDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")),
                   QStringLiteral("applications/") + kLinkDesktopId);
}

std::optional<QString> installAgentAutostart(const QString& program)
{
    // Checked before anything is written, so neither case creates a folder or changes an entry.
    if (runsFromBuildFolder(program) || agentAutostartInstalled())
        return std::nullopt;
    const std::optional<QString> exec = execLine({program, QStringLiteral("--agent")});
    if (!exec)
        return QStringLiteral("the program path cannot be written into a desktop entry");
    const QString config = writableDir(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return QStringLiteral("no configuration folder");
    return writeIfChanged(config + QStringLiteral("/autostart/") + kAgentDesktopId, agentAutostartEntry(*exec));
}

std::optional<QString> installLinkHandler(const QString& program)
{
    if (runsFromBuildFolder(program) || linkHandlerInstalled())
        return std::nullopt;
    const std::optional<QString> exec =
        execLine({program, QStringLiteral("--open-url"), QStringLiteral("%u")});
    if (!exec)
        return QStringLiteral("the program path cannot be written into a desktop entry");
    const QString data = writableDir(QStandardPaths::GenericDataLocation);
    const QString config = writableDir(QStandardPaths::GenericConfigLocation);
    if (data.isEmpty() || config.isEmpty())
        return QStringLiteral("no data or configuration folder");

    // The entry comes before the default: if it cannot be written, mimeapps.list is not made to
    // point at a handler that does not exist.
    if (auto error = writeIfChanged(data + QStringLiteral("/applications/") + kLinkDesktopId,
                                    linkHandlerEntry(*exec)))
        return error;

    const QString mimeappsPath = config + QStringLiteral("/mimeapps.list");
    const std::optional<QString> mimeapps = readText(mimeappsPath);
    // Never replace a file we could not read: it holds the user's other choices.
    if (!mimeapps)
        return QStringLiteral("cannot read %1").arg(mimeappsPath);
    // If this step fails the entry above remains; a repeated call finds it unchanged and tries
    // only this file again.
    return writeIfChanged(mimeappsPath, withDefaultHandler(*mimeapps, kLinkMimeType, kLinkDesktopId));
}

} // namespace orvel::xdg

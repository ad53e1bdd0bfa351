// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
//
// The yardstick for the app's start: an empty QMainWindow of the app's default size, timed the
// way the app times itself (from the kernel's record of the process start to the first frame
// out). Prints "bare: first-frame <ms> ms" on stderr and quits.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <optional>

#include <unistd.h>

namespace {

std::optional<double> ageFromKernel()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const double startTicks = static_cast<double>(fields.at(19).toULongLong(&ok));
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec boot{};
    if (!ok || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
        return std::nullopt;
    const double nowMs = static_cast<double>(boot.tv_sec) * 1000.0 + static_cast<double>(boot.tv_nsec) / 1e6;
    return nowMs - startTicks * 1000.0 / static_cast<double>(ticksPerSecond);
}

class FirstFrame : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_framed) {
            m_framed = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [] {
                std::fprintf(stderr, "bare: first-frame %.1f ms\n", ageFromKernel().value_or(-1));
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_framed = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1100, 760);
    FirstFrame watch;
    window.installEventFilter(&watch);
    window.show();
    return QApplication::exec();
}

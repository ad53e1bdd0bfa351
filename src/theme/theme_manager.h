// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "theme/system_colour_scheme.h"
#include "theme/theme.h"
#include "theme/theme_mode.h"

#include <QObject>
#include <QPointer>

class QVariantAnimation;

namespace orvel {

// Puts the light or the dark theme on the application and moves between them by blending the
// palette over 200 ms; the style sheet switches once, at the start of the change. Follows the
// desktop's preference in the system mode (light when the desktop does not say). Create it
// after the QApplication; it styles that application.
class ThemeManager : public QObject {
    Q_OBJECT
public:
    // Without a source of its own the manager asks the desktop portal.
    explicit ThemeManager(SystemColourScheme* system = nullptr, QObject* parent = nullptr);

    void setMode(ThemeMode mode);
    [[nodiscard]] ThemeMode mode() const { return m_mode; }

    // The theme in force or being moved to.
    [[nodiscard]] bool isDark() const { return m_dark; }
    [[nodiscard]] const Theme& theme() const { return m_dark ? m_darkTheme : m_lightTheme; }

    void setThemes(Theme light, Theme dark);

    // Whether changes are animated; off, a change lands at once.
    void setAnimated(bool animated) { m_animated = animated; }

    // The running change, exposed so that callers can follow or seek it.
    [[nodiscard]] QVariantAnimation* transition() const { return m_transition; }

Q_SIGNALS:
    void themeChanged(bool dark);
    void transitionFinished();

private:
    [[nodiscard]] bool resolveDark() const;
    void retarget(bool animate);
    void applyStep(double t);
    void applyTheme(const Theme& theme);
    static void applyStyleSheet(const QString& sheet);

    QPointer<SystemColourScheme> m_system;
    Theme m_lightTheme;
    Theme m_darkTheme;
    ThemeMode m_mode = ThemeMode::system;
    bool m_dark = false;
    bool m_animated = true;
    AppPalette m_from;
    double m_fromDarkness = 0.0;
    QVariantAnimation* m_transition = nullptr;
};

} // namespace orvel

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/theme_manager.h"

#include "theme/motion.h"
#include "theme/palette_context.h"
#include "theme/typography.h"

#include <QApplication>
#include <QStyleFactory>
#include <QVariantAnimation>

namespace orvel {

ThemeManager::ThemeManager(SystemColourScheme* system, QObject* parent)
    : QObject(parent),
      m_system(system ? system : new PortalColourScheme(this)),
      m_lightTheme(buildTheme()),
      m_darkTheme(buildDarkTheme()),
      m_transition(new QVariantAnimation(this))
{
    ensureFontsLoaded();
    if (auto* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);

    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
    m_transition->setDuration(motion::themeChange);
    connect(m_transition, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyStep(value.toDouble()); });
    connect(m_transition, &QVariantAnimation::finished, this, [this] {
        applyTheme(theme());
        Q_EMIT transitionFinished();
    });
    connect(m_system, &SystemColourScheme::changed, this, [this] {
        if (m_mode == ThemeMode::system)
            retarget(true);
    });

    m_dark = resolveDark();
    applyTheme(theme());
}

void ThemeManager::setMode(ThemeMode mode)
{
    m_mode = mode;
    retarget(true);
}

void ThemeManager::setThemes(Theme light, Theme dark)
{
    m_lightTheme = std::move(light);
    m_darkTheme = std::move(dark);
    m_transition->stop();
    applyTheme(theme());
}

bool ThemeManager::resolveDark() const
{
    switch (m_mode) {
    case ThemeMode::light: return false;
    case ThemeMode::dark: return true;
    case ThemeMode::system:
        return m_system && m_system->preference() == SchemePreference::dark;
    }
    return false;
}

void ThemeManager::retarget(bool animate)
{
    const bool dark = resolveDark();
    if (dark == m_dark)
        return;
    // A change during a change starts from wherever the blend has got to.
    m_from = PaletteContext::current();
    m_fromDarkness = PaletteContext::darkness();
    m_dark = dark;
    m_transition->stop();
    Q_EMIT themeChanged(m_dark);
    if (animate && m_animated && motion::enabled()) {
        // Restyling every widget from a new style sheet costs far more than a frame, so the
        // sheet changes once, up front, and only the palettes blend frame by frame. The kit
        // paints from the blended palette; stock widgets styled by the sheet switch at once.
        applyStyleSheet(theme().styleSheet);
        m_transition->start();
    } else {
        applyTheme(theme());
        Q_EMIT transitionFinished();
    }
}

void ThemeManager::applyStep(double t)
{
    if (m_transition->state() != QAbstractAnimation::Running)
        return;
    const Theme& target = theme();
    const AppPalette blend = m_from.lerp(target.palette.value_or(AppPalette::light()), t);
    const double targetDarkness = m_dark ? 1.0 : 0.0;
    const double darkness = m_fromDarkness + (targetDarkness - m_fromDarkness) * t;
    QApplication::setPalette(qtPaletteFor(blend, darkness));
    PaletteContext::instance().publish(blend, darkness);
}

void ThemeManager::applyTheme(const Theme& theme)
{
    QApplication::setFont(theme.font);
    QApplication::setPalette(theme.qtPalette);
    applyStyleSheet(theme.styleSheet);
    PaletteContext::instance().publish(theme.palette, theme.dark ? 1.0 : 0.0);
}

void ThemeManager::applyStyleSheet(const QString& sheet)
{
    if (qApp->styleSheet() != sheet)
        qApp->setStyleSheet(sheet);
}

} // namespace orvel

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/theme.h"

#include "theme/tones.h"
#include "theme/typography.h"

#include <algorithm>

namespace orvel {
namespace {

// Builds a theme from a palette and a darkness from 0 (light) to 1 (dark): a colour scheme derived
// from a seed, a QPalette and a style sheet. buildTheme and buildDarkTheme supply the two ends to
// buildThemeFrom, which assembles the parts. qtPaletteFor and styleSheetFor also take values in
// between, for use with a blended palette. Scheme tones keep the seed's hue, scale its saturation
// and replace its lightness.
QColor seedTone(const QColor& seed, double saturationScale, double lightness)
{
    // A grey seed has no hue and reports -1, which fromHslF would reject; 0 is harmless there
    // because the saturation is 0 too.
    const float hue = std::max(0.0F, seed.hslHueF());
    // A seed saturation of 0.6 with a scale of 0.35 gives 0.21; the clamp keeps larger scales
    // within range.
    const double saturation = std::clamp(seed.hslSaturationF() * saturationScale, 0.0, 1.0);
    return QColor::fromHslF(hue, static_cast<float>(saturation), static_cast<float>(lightness));
}

QString css(const QColor& c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    // Alpha is written as an integer from 0 to 255, which Qt style sheets accept, not as the 0 to
    // 1 fraction of web CSS.
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

} // namespace

// The values are positional, so both branches must list the same ten roles in the order
// ColourScheme takes them. The dark branch mostly mirrors the lightness, with the first tone at
// 0.70 instead of 0.32. The last colour is fixed and does not follow the seed.
ColourScheme schemeFromSeed(const QColor& seed, bool dark)
{
    if (dark) {
        return {seedTone(seed, 1.0, 0.70), seedTone(seed, 1.0, 0.10), seedTone(seed, 0.9, 0.22),
                seedTone(seed, 0.9, 0.88), seedTone(seed, 0.35, 0.72), seedTone(seed, 0.08, 0.08),
                seedTone(seed, 0.06, 0.92), seedTone(seed, 0.10, 0.20), seedTone(seed, 0.08, 0.55),
                QColor::fromRgb(0xFFB4AB)};
    }
    return {seedTone(seed, 1.0, 0.32), QColor(Qt::white), seedTone(seed, 0.9, 0.92), seedTone(seed, 0.9, 0.12),
            seedTone(seed, 0.35, 0.38), QColor(Qt::white), seedTone(seed, 0.08, 0.10), seedTone(seed, 0.12, 0.92),
            seedTone(seed, 0.08, 0.48), QColor::fromRgb(0xBA1A1A)};
}

Theme buildThemeFrom(bool dark, const AppPalette& palette)
{
    Theme theme;
    theme.dark = dark;
    theme.palette = palette;
    theme.scheme = schemeFromSeed(QColor::fromRgba(themeSeed), dark);
    // These two must come after the seed scheme is assigned, which would overwrite them. They make
    // the scheme agree with the palette that the widgets are drawn from.
    theme.scheme.primary = palette.accent;
    theme.scheme.surface = palette.surface;
    const double darkness = dark ? 1.0 : 0.0;
    theme.qtPalette = qtPaletteFor(palette, darkness);
    theme.styleSheet = styleSheetFor(palette, darkness);
    theme.font = fontFor(TextStyle::body);
    return theme;
}

Theme buildTheme() { return buildThemeFrom(false, AppPalette::light()); }
Theme buildDarkTheme() { return buildThemeFrom(true, AppPalette::dark()); }

// White at darkness 0, moving towards the dark theme's own tone for content on the accent as
// darkness rises to 1.
QColor onAccent(double darkness)
{
    return lerpColour(QColor(Qt::white), QColor::fromRgba(tone::onDarkAccent), darkness);
}

QPalette qtPaletteFor(const AppPalette& p, double darkness)
{
    QPalette q;
    // Sets all three colour groups, so a role left out of the disabled overrides further down
    // looks the same in every state.
    const auto both = [&q](QPalette::ColorRole role, const QColor& c) {
        q.setColor(QPalette::Active, role, c);
        q.setColor(QPalette::Inactive, role, c);
        q.setColor(QPalette::Disabled, role, c);
    };
    both(QPalette::Window, p.background);
    both(QPalette::WindowText, p.text);
    both(QPalette::Base, p.surface);
    both(QPalette::AlternateBase, p.background);
    both(QPalette::Text, p.text);
    both(QPalette::Button, p.surface);
    both(QPalette::ButtonText, p.text);
    both(QPalette::BrightText, QColor::fromRgba(tone::rose));
    both(QPalette::Highlight, p.accent);
    both(QPalette::HighlightedText, onAccent(darkness));
    both(QPalette::PlaceholderText, p.faint);
    // Tooltips invert the palette, with the text colour behind and the surface colour in front.
    both(QPalette::ToolTipBase, p.text);
    both(QPalette::ToolTipText, p.surface);
    // Links start from a deeper teal in the light theme and reach the accent in the dark one.
    both(QPalette::Link, lerpColour(QColor::fromRgba(tone::deepTeal), p.accent, darkness));
    both(QPalette::LinkVisited, p.accent);
    both(QPalette::Light, p.surface);
    both(QPalette::Midlight, p.border);
    both(QPalette::Mid, p.border);
    both(QPalette::Dark, p.faint);
    both(QPalette::Shadow, QColor(0, 0, 0, 90));
    // Has to follow the calls above, which gave the disabled group the normal text colours.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        q.setColor(QPalette::Disabled, role, p.faint);
    q.setColor(QPalette::Disabled, QPalette::Highlight, p.border);
    return q;
}

// Each block numbers its placeholders from %1 again and fills them in a single arg call, so adding
// a colour to one block leaves the others alone. Rule order matters within the sheet: between
// selectors of equal specificity the later one wins.
QString styleSheetFor(const AppPalette& p, double darkness)
{
    const QString surface = css(p.surface);
    const QString border = css(p.border);
    const QString text = css(p.text);
    const QString faint = css(p.faint);
    const QString accent = css(p.accent);
    // These tints are translucent, so whatever lies beneath them shows through.
    const QString hover = css(withAlpha(p.text, 0.06));
    const QString selection = css(withAlpha(p.accent, 0.28));
    const QString soft = css(withAlpha(p.accent, 0.14));
    const QString thumb = css(withAlpha(p.faint, 0.45));
    const QString thumbHover = css(withAlpha(p.muted, 0.7));
    // At darkness 0 the tip has the text colour behind and the surface colour in front. Towards 1
    // the back moves to a fixed dark tone and the lettering to the text colour, so the tip does
    // not turn into a bright box.
    const QString tipBack = css(lerpColour(p.text, QColor::fromRgba(0xFF2A2E38), darkness));
    const QString tipText = css(lerpColour(p.surface, p.text, darkness));

    QString s;
    s += QStringLiteral(
             "QToolTip { color: %1; background-color: %2; border: none; border-radius: 6px;"
             " padding: 5px 8px; }\n")
             .arg(tipText, tipBack);
    s += QStringLiteral(
             "QMenu { background-color: %1; border: 1px solid %2; border-radius: 12px; padding: 6px; }\n"
             "QMenu::item { color: %3; padding: 8px 18px 8px 10px; border-radius: 8px; margin: 1px 0; }\n"
             "QMenu::item:selected { background-color: %4; }\n"
             "QMenu::item:disabled { color: %5; }\n"
             "QMenu::separator { height: 1px; background: %2; margin: 6px 4px; }\n"
             "QMenu::icon { padding-left: 10px; }\n")
             .arg(surface, border, text, hover, faint);
    // The viewport is matched by the object name Qt gives it, and the child selector keeps the
    // rule off deeper widgets.
    s += QStringLiteral(
        "QAbstractScrollArea { background: transparent; border: none; }\n"
        "QAbstractScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }\n");
    // Sizing the line buttons to zero removes the arrows, and the 36 px minimum keeps the handle
    // large enough to grab in very long content.
    s += QStringLiteral(
             "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }\n"
             "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0 2px 2px 2px; }\n"
             "QScrollBar::handle { background: %1; border-radius: 3px; }\n"
             "QScrollBar::handle:vertical { min-height: 36px; margin: 0 1px; }\n"
             "QScrollBar::handle:horizontal { min-width: 36px; margin: 1px 0; }\n"
             "QScrollBar::handle:hover { background: %2; }\n"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none;"
             " background: none; }\n"
             "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
             .arg(thumb, thumbHover);
    // Focus thickens the border from 1 to 2 px and takes 1 px off the padding, so the text stays
    // put: 1 + 9 = 2 + 8 vertically and 1 + 12 = 2 + 11 horizontally. The combo box repeats this
    // on its right side with 1 + 30 = 2 + 29, and its rules must follow the shared ones to win.
    // The id selectors outrank the type rules, which strips the frame from edits named
    // orvelBareEdit. The arrow is an image and cannot blend, so it switches at 0.5, as isDark
    // does.
    s += QStringLiteral(
             "QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox {"
             " background-color: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
             " padding: 9px 12px; selection-background-color: %4; selection-color: %2; }\n"
             // A bullet of the text's own size rather than the heavy default disc.
             "QLineEdit { lineedit-password-character: 8226; }\n"
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus,"
             " QComboBox:focus, QComboBox:on { border: 2px solid %5; padding: 8px 11px; }\n"
             "QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled"
             " { color: %6; }\n"
             "QLineEdit#orvelBareEdit, QPlainTextEdit#orvelBareEdit, QLineEdit#orvelBareEdit:focus,"
             " QPlainTextEdit#orvelBareEdit:focus { background: transparent; border: none;"
             " padding: 0; }\n"
             "QComboBox { padding-right: 30px; min-height: 20px; }\n"
             "QComboBox:focus, QComboBox:on { padding-right: 29px; }\n"
             "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
             " width: 30px; border: none; }\n"
             "QComboBox::down-arrow { image: url(%8); width: 18px; height: 18px; }\n"
             "QComboBox QAbstractItemView { background-color: %1; color: %2; border: 1px solid %3;"
             " border-radius: 10px; padding: 4px; outline: 0; selection-background-color: %7;"
             " selection-color: %2; }\n")
             .arg(surface, text, border, selection, accent, faint, soft,
                  darkness < 0.5 ? QStringLiteral(":/orvel/images/chevron-down-light.svg")
                                 : QStringLiteral(":/orvel/images/chevron-down-dark.svg"));
    // The negative margin lets the handle reach 8 px beyond the 4 px groove above and below, 20 px
    // in all, and the radius of 10 rounds that fully.
    s += QStringLiteral(
             "QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }\n"
             "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }\n"
             "QSlider::handle:horizontal { width: 18px; height: 18px; margin: -8px 0;"
             " border-radius: 10px; background: %3; border: 2px solid %2; }\n"
             "QSlider::handle:horizontal:hover { background: %4; }\n"
             "QSlider::groove:horizontal:disabled { background: %1; }\n"
             "QSlider::sub-page:horizontal:disabled { background: %5; }\n")
             .arg(border, accent, surface, css(over(p.accent, 0.12, p.surface)), faint);
    // Selected items keep the normal text colour because the selection is only a soft tint of the
    // accent.
    s += QStringLiteral(
             "QListView, QTreeView, QTableView { background: transparent; border: none; outline: 0; }\n"
             "QListView::item:selected, QTreeView::item:selected { background: %1; color: %2; }\n"
             "QCheckBox, QRadioButton { color: %2; spacing: 8px; }\n"
             "QLabel { background: transparent; }\n"
             "QLabel:disabled { color: %3; }\n")
             .arg(soft, text, faint);
    // The default rule comes after the hover rule with equal specificity, so a default button
    // keeps its accent fill under the pointer.
    s += QStringLiteral(
             "QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
             " padding: 8px 16px; }\n"
             "QPushButton:hover { background-color: %4; }\n"
             "QPushButton:default { background-color: %5; color: %6; border: none; }\n")
             .arg(surface, text, border, css(over(p.text, 0.05, p.surface)), accent,
                  css(onAccent(darkness)));
    // The navigation bar is reached by Qt's internal object name. Selected days sit on the solid
    // accent, so they need the onAccent colour instead of the text colour used on soft selections.
    s += QStringLiteral(
             "QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: %1; }\n"
             "QCalendarWidget QToolButton { color: %2; background: transparent; border: none;"
             " padding: 6px; font-weight: 600; }\n"
             "QCalendarWidget QAbstractItemView:enabled { color: %2; background-color: %1;"
             " selection-background-color: %3; selection-color: %4; }\n"
             "QCalendarWidget QAbstractItemView:disabled { color: %5; }\n")
             .arg(surface, text, accent, css(onAccent(darkness)), faint);
    return s;
}

} // namespace orvel

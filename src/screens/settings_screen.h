// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "widgets/app_context.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class QComboBox;

namespace orvel {

class Avatar;
class Button;
class ChoiceChip;
class NotificationService;
class RadioRow;
class SectionCard;
class SliderRow;
class TextLabel;
class TopBar;
class PlanSettingsRows;
class WeekStartSection;

// Everything a user can change besides tasks and groups: the account, the theme, the week,
// the opening view, the desktop widget's look, and two tools. It follows the settings store
// and the session as they change.
class SettingsScreen : public QWidget {
    Q_OBJECT

public:
    explicit SettingsScreen(AppContext app, QWidget* parent = nullptr);

    // Where the test reminder goes; the shared instance when none is set.
    void setNotificationService(NotificationService* notifications) { m_notifications = notifications; }

    [[nodiscard]] SectionCard* accountSection() const { return m_account; }
    [[nodiscard]] WeekStartSection* weekSection() const { return m_week; }
    [[nodiscard]] PlanSettingsRows* planSettings() const { return m_planRows; }
    [[nodiscard]] SliderRow* opacitySlider() const { return m_opacity; }
    // The sections shown, top to bottom.
    [[nodiscard]] QList<SectionCard*> visibleSections() const;

    // Leaves the page, as the back button does.
    void goBack();

private:
    void refresh();
    void openAccountEditor();
    QCoro::Task<> _checkForUpdates();
    QCoro::Task<> _sendTestReminder();

    AppContext m_app;
    NotificationService* m_notifications = nullptr;
    TopBar* m_bar;
    QList<SectionCard*> m_sections;

    SectionCard* m_account;
    Avatar* m_avatar;
    TextLabel* m_name;
    TextLabel* m_email;
    TextLabel* m_username;
    QComboBox* m_appTheme;
    WeekStartSection* m_week;
    PlanSettingsRows* m_planRows;
    QList<RadioRow*> m_views;
    QComboBox* m_widgetTheme;
    SliderRow* m_opacity;
    TextLabel* m_opacityHint;
    QList<ChoiceChip*> m_sorts;
    TextLabel* m_sortExplanation;
    Button* m_checkUpdates;
    Button* m_testReminder;
};

} // namespace orvel

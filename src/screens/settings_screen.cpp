// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/settings_screen.h"

#include "config/app_config.h"
#include "providers/auth_provider.h"
#include "providers/settings_provider.h"
#include "screens/page_stack.h"
#include "screens/settings_texts.h"
#include "screens/settings_plan_rows.h"
#include "screens/settings_week_section.h"
#include "services/api_client.h"
#include "services/notification_service.h"
#include "services/settings_types.h"
#include "services/update_service.h"
#include "theme/text_label.h"
#include "ui/avatar.h"
#include "ui/button.h"
#include "ui/card.h"
#include "ui/chip.h"
#include "ui/flow_layout.h"
#include "ui/radio_row.h"
#include "ui/scroll_column.h"
#include "ui/slider_row.h"
#include "ui/toast.h"
#include "ui/top_bar.h"
#include "widgets/account_editor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QSlider>
#include <QVBoxLayout>

namespace orvel {

namespace {

// A small explanatory text: muted at 13, or faint at 12.
TextLabel* note(const QString& text, bool faint = false)
{
    auto* label = faint ? new TextLabel(text, TextStyle::small, PaletteRole::faint)
                        : new TextLabel(text, TextStyle::label, PaletteRole::muted);
    if (!faint)
        label->setFont(appFont(13));
    label->setWordWrap(true);
    return label;
}

// A label taking the free width and a drop-down of the three theme choices.
QComboBox* addChoiceRow(SectionCard* section, const QString& label)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new TextLabel(label), 1);
    auto* combo = new QComboBox;
    combo->setAccessibleName(label);
    // Each item carries its enum value as data, so handlers and showChoice() depend neither on the
    // label nor on the item's position.
    for (AppThemeChoice choice : kAppThemeChoices)
        combo->addItem(labelOf(choice), static_cast<int>(choice));
    row->addWidget(combo);
    section->column()->addLayout(row);
    return combo;
}

// Selects the item whose data matches the choice. A choice without an item leaves the selection as
// it is, and an unchanged one is not set again.
void showChoice(QComboBox* combo, AppThemeChoice choice)
{
    const int index = combo->findData(static_cast<int>(choice));
    if (index >= 0 && combo->currentIndex() != index)
        combo->setCurrentIndex(index);
}

Button* toolButton(const QString& text, const QString& icon)
{
    auto* button = new Button(text, ButtonKind::outlined, ButtonSize::compact);
    button->setIconName(icon);
    return button;
}

} // namespace

// Builds the page from top to bottom, one card per section, and ends with refresh(), which fills
// in the values. The initialisers after m_app read m_app and not app, which has been moved from by
// then, so m_app must stay declared ahead of the members that use it.
SettingsScreen::SettingsScreen(AppContext app, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_bar(new TopBar(QStringLiteral("Settings")))
    , m_account(new SectionCard(QStringLiteral("Account")))
    , m_avatar(new Avatar({}, 44))
    , m_name(new TextLabel({}, TextStyle::subtitle))
    , m_email(new TextLabel({}, TextStyle::caption, PaletteRole::muted))
    , m_username(new TextLabel({}, TextStyle::small, PaletteRole::faint))
    , m_week(new WeekStartSection(m_app.auth))
    , m_planRows(new PlanSettingsRows(m_app.settings))
    , m_opacity(new SliderRow(0, 100, 5))
    , m_opacityHint(note({}, true))
    , m_sortExplanation(note({}, true))
    , m_checkUpdates(toolButton(QStringLiteral("Check for updates"), QStringLiteral("system_update")))
    , m_testReminder(toolButton(QStringLiteral("Send a test reminder"), QStringLiteral("notifications_active")))
{
    // The page slides in over one that is still visible, so it paints its own background to keep
    // the page beneath from showing through.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar->setBackVisible(true);
    outer->addWidget(m_bar);
    connect(m_bar, &TopBar::backRequested, this, &SettingsScreen::goBack);
    auto* scroll = new ScrollColumn(640);
    scroll->column()->setContentsMargins(16, 8, 16, 32);
    scroll->column()->setSpacing(16);
    m_bar->watch(scroll);
    outer->addWidget(scroll, 1);
    QVBoxLayout* page = scroll->column();

    // Account.
    auto* who = new QHBoxLayout;
    who->setSpacing(14);
    // The avatar is only a picture here: it takes no focus, and mouse events pass through it.
    m_avatar->setFocusPolicy(Qt::NoFocus);
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    who->addWidget(m_avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    m_name->setFont(appFont(15, 700));
    m_name->setElide(Qt::ElideRight);
    m_email->setElide(Qt::ElideRight);
    m_username->setElide(Qt::ElideRight);
    names->addWidget(m_name);
    names->addWidget(m_email);
    names->addWidget(m_username);
    who->addLayout(names, 1);
    m_account->column()->addLayout(who);
    m_account->addSpacing(14);
    auto* edit = toolButton(QStringLiteral("Edit account"), QStringLiteral("edit"));
    m_account->addWidget(edit, 0, Qt::AlignLeft);
    connect(edit, &Button::clicked, this, &SettingsScreen::openAccountEditor);

    // Appearance.
    auto* look = new SectionCard(QStringLiteral("Appearance"));
    m_appTheme = addChoiceRow(look, QStringLiteral("App theme"));
    // activated fires only when the user picks an item, not on setCurrentIndex(), so refresh() can
    // update the drop-down without writing the value back.
    connect(m_appTheme, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && m_app.settings)
            m_app.settings->setAppTheme(static_cast<AppThemeChoice>(m_appTheme->itemData(index).toInt()));
    });

    // View.
    auto* view = new SectionCard(QStringLiteral("View"));
    view->addWidget(note(QStringLiteral(
        "How your tasks are shown when the app opens. You can still switch from the toolbar at any time.")));
    view->addSpacing(8);
    // Rows are made in the order of kViewChoices, and refresh() pairs them by index, so nothing
    // else may be added to m_views.
    for (ViewChoice choice : kViewChoices) {
        auto* row = new RadioRow(labelOf(choice), descriptionOf(choice));
        connect(row, &RadioRow::clicked, this, [this, choice] {
            if (m_app.settings)
                m_app.settings->setDefaultView(choice);
        });
        view->addWidget(row);
        m_views << row;
    }

    // Home-screen widget.
    auto* widget = new SectionCard(QStringLiteral("Home-screen widget"));
    m_widgetTheme = addChoiceRow(widget, QStringLiteral("Widget theme"));
    connect(m_widgetTheme, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && m_app.settings)
            m_app.settings->setWidgetTheme(static_cast<AppThemeChoice>(m_widgetTheme->itemData(index).toInt()));
    });
    widget->addSpacing(12);
    widget->addWidget(note(QStringLiteral("Background")));
    // A value of 35 reads "35%".
    m_opacity->setFormatter([](int v) { return QString::number(v) + QLatin1Char('%'); });
    m_opacity->slider()->setAccessibleName(QStringLiteral("Widget background opacity"));
    // Movement of the slider goes to the preview call and only the committed value to the commit
    // call, so the two signals must stay on separate handlers.
    connect(m_opacity, &SliderRow::moved, this, [this](int percent) {
        if (m_app.settings)
            m_app.settings->previewWidgetOpacity(percent);
    });
    connect(m_opacity, &SliderRow::committed, this, [this](int percent) {
        if (m_app.settings)
            m_app.settings->commitWidgetOpacity(percent);
    });
    widget->addWidget(m_opacity);
    widget->addWidget(m_opacityHint);
    widget->addSpacing(12);
    widget->addWidget(note(QStringLiteral("Sort tasks by")));
    widget->addSpacing(6);
    // The chips get a parent of their own because auto-exclusive buttons exclude their siblings:
    // choosing one clears only the other sort chips.
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (WidgetSort sort : kWidgetSorts) {
        auto* chip = new ChoiceChip(labelOf(sort));
        chip->setAutoExclusive(true);
        flow->addWidget(chip);
        connect(chip, &ChoiceChip::clicked, this, [this, sort] {
            if (m_app.settings)
                m_app.settings->setWidgetSort(sort);
        });
        // As with the view rows, position in m_sorts must match position in kWidgetSorts.
        m_sorts << chip;
    }
    widget->addWidget(chips);
    widget->addSpacing(6);
    widget->addWidget(m_sortExplanation);
    widget->addSpacing(8);
    widget->addWidget(note(QStringLiteral("Use the arrows in the widget header to page through your groups. Tap a "
                                          "task's circle to mark it done without opening the app."),
                           true));

    // Updates.
    auto* updates = new SectionCard(QStringLiteral("Updates"));
    updates->addWidget(m_checkUpdates, 0, Qt::AlignLeft);
    updates->addSpacing(8);
    // The address in use by the client comes first; the configured one stands in when there is no
    // client.
    const QString origin = m_app.api ? m_app.api->apiBase() : AppConfig::apiBase();
    auto* updatesNote = note(settings::updatesNote(origin), true);
    updatesNote->setObjectName(QStringLiteral("updatesNote"));
    updates->addWidget(updatesNote);
    // The task is not kept: the coroutine runs on by itself and guards against the page closing
    // meanwhile.
    connect(m_checkUpdates, &Button::clicked, this, [this] { _checkForUpdates(); });

    // Reminders.
    auto* reminders = new SectionCard(QStringLiteral("Reminders"));
    reminders->addWidget(m_testReminder, 0, Qt::AlignLeft);
    reminders->addSpacing(8);
    reminders->addWidget(note(QStringLiteral("Reminders fire for tasks that have both a due date and a due time."), true));
    connect(m_testReminder, &Button::clicked, this, [this] { _sendTestReminder(); });

    // "Plan week" shapes the week's work too: its rows sit in the Week section.
    m_week->addWidget(m_planRows);
    // This list sets the order of the cards on the page, and visibleSections() reports them in the
    // same order. A new card has to be added here to appear at all.
    m_sections = {m_account, look, m_week, view, widget, updates, reminders};
    for (SectionCard* section : std::as_const(m_sections))
        page->addWidget(section);
    page->addStretch(1);

    // Alt+Left works while the focus is on this page or inside it. Escape needs no shortcut here,
    // as PageStack::push() adds one to each page it shows.
    auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, &SettingsScreen::goBack);

    // Either provider's change re-reads the whole page, so refresh() has to be cheap and harmless
    // to repeat.
    if (m_app.settings)
        connect(m_app.settings, &SettingsProvider::changed, this, &SettingsScreen::refresh);
    if (m_app.auth)
        connect(m_app.auth, &AuthProvider::changed, this, &SettingsScreen::refresh);
    refresh();
}

QList<SectionCard*> SettingsScreen::visibleSections() const
{
    // isHidden() tells whether a card itself was hidden, as refresh() does with Account when
    // nobody is signed in. isVisible() would leave out every card until the page is on screen.
    QList<SectionCard*> shown;
    for (SectionCard* section : m_sections) {
        if (!section->isHidden())
            shown << section;
    }
    return shown;
}

void SettingsScreen::goBack()
{
    // PageStack::pop() takes a page off its list before the slide out ends. A second back press in
    // that time finds another page on top and does nothing; without the check it would pop the
    // page beneath as well.
    PageStack* stack = PageStack::of(this);
    if (stack && stack->top() == this)
        stack->pop();
}

// Copies the providers' state into the controls. It runs at the end of the constructor and on each
// change signal, and must not save anything itself, or a change would set off another.
void SettingsScreen::refresh()
{
    const std::optional<User> user = m_app.auth ? m_app.auth->user() : std::nullopt;
    m_account->setVisible(user.has_value());
    if (user) {
        m_avatar->setInitials(user->initials());
        m_name->setText(user->displayName());
        m_email->setText(user->email);
        m_username->setText(QLatin1Char('@') + user->username);
        // With an empty username the label would read just "@", so it is hidden.
        m_username->setVisible(!user->username.isEmpty());
    }
    // These two come before the settings check because they are separate from it: the week section
    // works from the auth provider, and the plan rows handle missing settings themselves.
    m_week->refresh();
    m_planRows->refresh();

    if (!m_app.settings)
        return;
    const SettingsProvider& settings = *m_app.settings;
    showChoice(m_appTheme, settings.appTheme());
    showChoice(m_widgetTheme, settings.widgetTheme());
    // Row i stands for kViewChoices[i], so exactly the row of the stored view ends up checked.
    for (qsizetype i = 0; i < m_views.size(); ++i)
        m_views[i]->setChecked(kViewChoices[static_cast<std::size_t>(i)] == settings.defaultView());
    // The handle is the user's while they drag it.
    if (!m_opacity->slider()->isSliderDown() && m_opacity->value() != settings.widgetOpacity())
        m_opacity->setValue(settings.widgetOpacity());
    // The hint follows the provider's value, not the handle's, and is updated during a drag too.
    m_opacityHint->setText(settings::opacityHint(settings.widgetOpacity()));
    for (qsizetype i = 0; i < m_sorts.size(); ++i)
        m_sorts[i]->setChecked(kWidgetSorts[static_cast<std::size_t>(i)] == settings.widgetSort());
    m_sortExplanation->setText(descriptionOf(settings.widgetSort()));
}

void SettingsScreen::openAccountEditor()
{
    // The editor needs a user to edit, so without a provider or a signed-in user the call does
    // nothing.
    if (m_app.auth && m_app.auth->user())
        AccountEditor::open(this, m_app.auth);
}

QCoro::Task<> SettingsScreen::_checkForUpdates()
{
    // The user can leave the page while the check runs, and popping deletes it. The pointer turns
    // null then, and the coroutine must end before it touches a member.
    QPointer<SettingsScreen> self(this);
    m_checkUpdates->setBusy(true);
    co_await UpdateService::instance().check();
    if (!self)
        co_return;
    m_checkUpdates->setBusy(false);
    Toast::show(this, QStringLiteral("You're on the latest build."));
}

QCoro::Task<> SettingsScreen::_sendTestReminder()
{
    QPointer<SettingsScreen> self(this);
    // A service set in m_notifications takes the place of the shared instance. The reference is
    // taken before the first wait, so the later calls do not read the page's members.
    NotificationService& notifications = m_notifications ? *m_notifications : NotificationService::instance();
    m_testReminder->setBusy(true);
    // The permission request has to finish before the test is posted, since the system may drop a
    // notification that is not yet allowed.
    co_await notifications.requestPermissions();
    const bool posted = co_await notifications.showTest();
    // Nothing of the page is used between the two waits, so one check after both is enough.
    if (!self)
        co_return;
    m_testReminder->setBusy(false);
    // Only a failure gets a toast; when posting works, the button just becomes usable again.
    if (!posted)
        Toast::show(this, QStringLiteral("Could not post a notification."));
}

} // namespace orvel

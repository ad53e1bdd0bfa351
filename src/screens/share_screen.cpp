// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/share_screen.h"

#include "providers/auth_provider.h"
#include "providers/todo_provider.h"
#include "screens/page_stack.h"
#include "screens/share_texts.h"
#include "services/api_exception.h"
#include "services/network_error.h"
#include "services/share_service.h"
#include "theme/icon_label.h"
#include "theme/text_label.h"
#include "ui/avatar.h"
#include "ui/button.h"
#include "ui/card.h"
#include "ui/dialog.h"
#include "ui/empty_state.h"
#include "ui/icon_button.h"
#include "ui/scroll_column.h"
#include "ui/segmented_control.h"
#include "ui/spinner.h"
#include "ui/switch.h"
#include "ui/text_field.h"
#include "ui/toast.h"
#include "ui/top_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <exception>

namespace orvel {

namespace {

const QString kUnreachable = QStringLiteral("Could not reach the server.");

// The sharing page words failures more briefly than the rest of the app.
QString shareFailureText(std::exception_ptr failure)
{
    // Rethrowing is the way to get at the type of a stored exception. Whatever is neither a server
    // refusal nor a timeout ends in the general text, including the "no service" error that _load
    // and _run throw themselves.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& refused) {
        return refused.message();
    } catch (const RequestTimeout& slow) {
        return slow.description();
    } catch (...) {
        return kUnreachable;
    }
}

// How far the wheel must pull at the top of the list before it reloads.
constexpr int kPullThreshold = 360;

// A service call whose answer the page does not need: the reload after it shows the result.
template<typename T>
QCoro::Task<> withoutAnswer(QCoro::Task<T> call)
{
    // The task is taken by value, so it lives in this coroutine's frame until it has finished. Its
    // answer is discarded, but an exception still passes through to the caller, which is how _run
    // learns of a failure.
    co_await std::move(call);
}

// A bordered box with a bold title, a muted line under it, an optional action at the top
// right and the content below.
Card* makeCard(const QString& title, const QString& subtitle, QWidget* action)
{
    auto* card = new Card;
    card->setPadding(16);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new TextLabel(title, TextStyle::subtitle));
    auto* line = new TextLabel(subtitle, TextStyle::caption, PaletteRole::muted);
    line->setWordWrap(true);
    words->addWidget(line);
    head->addLayout(words, 1);
    if (action)
        head->addWidget(action, 0, Qt::AlignTop);
    card->column()->addLayout(head);
    card->column()->addSpacing(14);
    return card;
}

} // namespace

ShareScreen::ShareScreen(AppContext app, QString title, std::optional<std::int64_t> groupId,
                         std::optional<std::int64_t> taskId, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_title(std::move(title))
    , m_groupId(groupId)
    , m_taskId(taskId)
    , m_bar(new TopBar(QStringLiteral("Share")))
    , m_body(new QStackedWidget)
    , m_errorPanel(new EmptyState(QStringLiteral("cloud_off"), {}, {}, QStringLiteral("Try again")))
    , m_scroll(new ScrollColumn(640))
    , m_inviteRow(new QWidget)
    , m_inviteField(new TextField({}, QStringLiteral("name@example.com")))
    , m_inviteAccess(new SegmentedControl({QStringLiteral("Can view"), QStringLiteral("Can edit")}))
    , m_inviteButton(new Button(QStringLiteral("Invite"), ButtonKind::filled, ButtonSize::compact))
{
    // The page owns the row from the start, since it joins a card only once rebuildCards runs.
    // Until then it stays hidden, or it would float over the page outside its layout.
    m_inviteRow->setParent(this);
    m_inviteRow->hide();
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_bar->setBackVisible(true);
    m_bar->setSubtitle(m_title);
    outer->addWidget(m_bar);
    outer->addWidget(m_body, 1);
    connect(m_bar, &TopBar::backRequested, this, &ShareScreen::goBack);

    auto* spinnerPage = new QWidget;
    auto* spinnerColumn = new QVBoxLayout(spinnerPage);
    spinnerColumn->addWidget(new Spinner(32), 0, Qt::AlignCenter);
    // The order of these three pages is what showState counts on: 0 is the spinner, 1 the error
    // panel, 2 the cards.
    m_body->addWidget(spinnerPage);
    m_body->addWidget(m_errorPanel);
    m_body->addWidget(m_scroll);
    if (Button* again = m_errorPanel->actionButton())
        again->setKind(ButtonKind::filled);
    connect(m_errorPanel, &EmptyState::actionTriggered, this, &ShareScreen::reload);

    m_scroll->column()->setContentsMargins(16, 12, 16, 32);
    m_scroll->column()->setSpacing(16);
    m_bar->watch(m_scroll);
    // A scroll area receives wheel events on its viewport, so the filter has to sit there and not
    // on the scroll area itself.
    m_scroll->viewport()->installEventFilter(this);

    m_inviteField->setObjectName(QStringLiteral("inviteField"));
    m_inviteField->editor()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase
                                                 | Qt::ImhNoPredictiveText);
    m_inviteAccess->setObjectName(QStringLiteral("inviteAccess"));
    m_inviteButton->setObjectName(QStringLiteral("inviteButton"));
    auto* inviteColumn = new QVBoxLayout(m_inviteRow);
    inviteColumn->setContentsMargins(0, 0, 0, 0);
    inviteColumn->setSpacing(10);
    inviteColumn->addWidget(m_inviteField);
    auto* inviteActions = new QHBoxLayout;
    inviteActions->setSpacing(10);
    inviteActions->addWidget(m_inviteAccess, 1);
    inviteActions->addWidget(m_inviteButton);
    inviteColumn->addLayout(inviteActions);
    // The field submits even while a change runs; _run drops that submission.
    connect(m_inviteField, &TextField::submitted, this, [this] { _submit(); });
    connect(m_inviteButton, &Button::clicked, this, [this] { _submit(); });

    auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    // The shortcut answers only while the page or one of its children has the focus, so it does
    // not act for other parts of the window.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, &ShareScreen::goBack);
    for (const QKeySequence& keys : {QKeySequence(QKeySequence::Refresh), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto* refresh = new QShortcut(keys, this);
        refresh->setContext(Qt::WidgetWithChildrenShortcut);
        connect(refresh, &QShortcut::activated, this, &ShareScreen::reload);
    }

    showState();
    _load();
}

ShareScreen::~ShareScreen() = default;

void ShareScreen::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // The cards hold texts worked out from now(), so a new clock needs new cards. During a load
    // this is skipped, because a successful load rebuilds them anyway.
    if (!m_loading)
        rebuildCards();
}

QDateTime ShareScreen::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

std::shared_ptr<ShareService> ShareScreen::service()
{
    if (!m_service) {
        // The client given directly wins over the one of the auth provider. With neither, the
        // result is null and callers turn that into a failure; nothing is stored, so the next call
        // looks again.
        ApiClient* api = m_app.api ? m_app.api : (m_app.auth ? &m_app.auth->api() : nullptr);
        if (api)
            m_service = std::make_shared<ShareService>(*api);
    }
    return m_service;
}

void ShareScreen::reload()
{
    _load();
}

void ShareScreen::goBack()
{
    // Pops only when this page is the top one, so a repeated or late back request cannot remove
    // some other page.
    PageStack* stack = PageStack::of(this);
    if (stack && stack->top() == this)
        stack->pop();
}

QCoro::Task<> ShareScreen::_load()
{
    m_loading = true;
    m_error.reset();
    // A half-finished wheel pull must not count towards the next reload.
    m_pull = 0;
    showState();

    QPointer<ShareScreen> self(this);
    // The service stays alive with this call even when the page goes first.
    std::shared_ptr<ShareService> sharing = service();
    const auto groupId = m_groupId;
    const auto taskId = m_taskId;
    std::optional<SharingInfo> loaded;
    std::optional<QString> failure;
    try {
        if (!sharing)
            throw std::runtime_error("no service");
        loaded = co_await sharing->fetch(groupId, taskId);
    } catch (...) {
        failure = shareFailureText(std::current_exception());
    }
    if (!self)
        co_return;
    // A failed load leaves the previous m_info and its cards in place behind the error panel; only
    // a success replaces them.
    if (loaded)
        m_info = std::move(loaded);
    m_error = std::move(failure);
    // Both members have to be settled before showState, which looks at m_loading first and would
    // otherwise keep the spinner up.
    m_loading = false;
    if (!m_error)
        rebuildCards();
    showState();
}

// Runs one change and tells how it ended: dropped when another is still running, failed when the
// call threw, done otherwise. A reload that fails after a successful change still counts as done,
// because _load keeps its error to itself and shows it on the page.
QCoro::Task<ShareScreen::Outcome> ShareScreen::_run(Action action, std::optional<QString> done)
{
    if (m_busy)
        co_return Outcome::dropped;
    // Set before the first wait, so a second click or submission that arrives during the request
    // finds it and is dropped.
    m_busy = true;
    applyBusy();

    QPointer<ShareScreen> self(this);
    std::shared_ptr<ShareService> sharing = service();
    TodoProvider* todos = m_app.todos;
    std::optional<QString> failure;
    try {
        if (!sharing)
            throw std::runtime_error("no service");
        co_await action(*sharing);
    } catch (...) {
        failure = shareFailureText(std::current_exception());
    }

    if (failure) {
        if (self) {
            _toast(*failure);
            // Controls the user moved (a drop-down, a switch) show the loaded state again.
            rebuildCards();
            m_busy = false;
            // rebuildCards ran while m_busy was still set and so left its new controls disabled;
            // this second pass enables them.
            applyBusy();
        }
        co_return Outcome::failed;
    }

    // m_busy stays set through both reloads, so the controls made by _load come out disabled and
    // no new change can start on them before the end. The page may go during this wait, hence the
    // fresh check of self further down.
    if (self)
        co_await self->_load();
    // Shared marks elsewhere follow the change, whether or not the page is still shown.
    if (todos)
        co_await todos->load();
    if (self) {
        if (done)
            _toast(*done);
        m_busy = false;
        applyBusy();
    }
    co_return Outcome::done;
}

void ShareScreen::start(Action action, std::optional<QString> done)
{
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine's frame, whereas captures would live in the closure, which is destroyed at the
    // end of this statement while the request may still be waiting. The returned task is dropped
    // on purpose: the coroutine runs on by itself.
    [](QPointer<ShareScreen> self, Action act, std::optional<QString> message) -> QCoro::Task<> {
        if (self)
            co_await self->_run(std::move(act), std::move(message));
    }(QPointer<ShareScreen>(this), std::move(action), std::move(done));
}

QCoro::Task<> ShareScreen::_submit()
{
    const QString address = sharing::inviteAddress(m_inviteField->text());
    if (address.isEmpty()) {
        _toast(QStringLiteral("Enter an email address."));
        co_return;
    }
    // Index 1 is "Can edit"; any other index gives the lesser right, read.
    const QString access = m_inviteAccess->currentIndex() == 1 ? QStringLiteral("write") : QStringLiteral("read");
    const auto groupId = m_groupId;
    const auto taskId = m_taskId;
    QPointer<ShareScreen> self(this);
    // Named, not temporaries of the co_await expression: g++ 12 destroys those twice.
    Action invite = [=](ShareService& service) { return withoutAnswer(service.invite(access, groupId, address, taskId)); };
    std::optional<QString> done = QStringLiteral("Shared with ") + address + QLatin1Char('.');
    // Read before _run, which sets m_busy itself. When another change is already running this
    // submission will be dropped, so it must neither start nor stop the button's busy look.
    const bool mine = !m_busy;
    if (mine)
        m_inviteButton->setBusy(true);
    const Outcome outcome = co_await _run(std::move(invite), std::move(done));
    if (self && mine)
        self->m_inviteButton->setBusy(false);
    // A refused or dropped invitation keeps the address so that it can be corrected or sent again.
    if (self && outcome == Outcome::done) {
        self->m_inviteField->setText({});
        self->m_inviteField->setFocus();
    }
}

void ShareScreen::_ask(const QString& title, const QString& body, const QString& confirm, Action action,
                       const QString& done)
{
    // The answer can arrive after the page has gone, so the callback checks this pointer and does
    // nothing then, even on a yes.
    QPointer<ShareScreen> self(this);
    Dialog::ask(this, title, body, confirm,
                [self, action = std::move(action), done = std::move(done)](bool yes) {
                    if (yes && self)
                        self->start(action, done);
                },
                QStringLiteral("Cancel"), true);
}

void ShareScreen::_toast(const QString& text)
{
    Toast::show(this, text);
}

void ShareScreen::_copy(const QString& text, const QString& word)
{
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(text);
    _toast(word + QStringLiteral(" copied."));
}

void ShareScreen::showState()
{
    // Loading hides an error, and an error hides the cards.
    if (m_loading)
        m_body->setCurrentIndex(0);
    else if (m_error) {
        m_errorPanel->setMessage(*m_error);
        m_body->setCurrentIndex(1);
    } else
        m_body->setCurrentIndex(2);
}

void ShareScreen::applyBusy()
{
    // The list does not own the controls, and a deleted one turns its entry null; such entries
    // have to go before the loop dereferences them.
    m_changers.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
    for (const QPointer<QWidget>& control : std::as_const(m_changers))
        control->setEnabled(!m_busy);
    m_inviteButton->setEnabled(!m_busy);
}

void ShareScreen::rebuildCards()
{
    QVBoxLayout* column = m_scroll->column();
    // The invite row survives; everything else is made again from the loaded info.
    m_inviteRow->hide();
    // The row has to leave the old card first: a card deletes its children with it, and the
    // address being typed would go too.
    m_inviteRow->setParent(this);
    // takeAt hands over the layout item but not the widget in it, so the two are disposed of
    // separately; the stretch at the end has no widget.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once, because the old cards would otherwise stay visible until the event
            // loop deletes them. Deletion has to wait: with no service a click fails without any
            // pause, and this code then runs inside the clicked signal of a button on the very
            // card being removed.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old controls still exist at this point, so their entries are not null yet and must be
    // cleared by hand. This comes before the build calls, which add the new controls to the list.
    m_changers.clear();
    m_changers << m_inviteButton;
    column->addWidget(buildLinkCard());
    column->addWidget(buildPeopleCard());
    column->addStretch(1);
    applyBusy();
}

QWidget* ShareScreen::buildLinkCard()
{
    // Info that was never loaded and info without a link look the same here: both give the card
    // with the Create button.
    const std::optional<PublicLink> link = m_info ? m_info->link : std::nullopt;
    Button* action = nullptr;
    if (!link) {
        action = new Button(QStringLiteral("Create"), ButtonKind::filled, ButtonSize::compact);
        action->setObjectName(QStringLiteral("shareCreate"));
        const auto groupId = m_groupId;
        const auto taskId = m_taskId;
        connect(action, &Button::clicked, this, [this, groupId, taskId] {
            start([=](ShareService& service) { return withoutAnswer(service.publish(groupId, taskId)); },
                  QStringLiteral("Public link created."));
        });
    } else {
        action = new Button(QStringLiteral("Turn off"), ButtonKind::text, ButtonSize::compact);
        action->setObjectName(QStringLiteral("shareTurnOff"));
        // The handler keeps the id by value, since link is a local and m_info is replaced by the
        // next load.
        const std::int64_t id = link->id;
        connect(action, &Button::clicked, this, [this, id] {
            start([id](ShareService& service) { return service.unpublish(id); },
                  QStringLiteral("Public link switched off."));
        });
    }
    m_changers << action;

    Card* card = makeCard(QStringLiteral("Anyone with the link"), QStringLiteral("Read-only, no account needed."),
                          action);
    QVBoxLayout* content = card->column();
    if (!link) {
        auto* none = new TextLabel(QStringLiteral("No public link yet. Create one to share without inviting people."),
                                   TextStyle::body, PaletteRole::muted);
        none->setWordWrap(true);
        content->addWidget(none);
        return card;
    }

    auto* box = new Card;
    box->setRadius(10);
    box->setPadding(4);
    box->setFillTint(PaletteRole::background);
    auto* boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(8, 0, 0, 0);
    boxRow->setSpacing(8);
    auto* url = new TextLabel(link->url, TextStyle::body);
    url->setObjectName(QStringLiteral("shareUrl"));
    url->setElide(Qt::ElideRight);
    url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxRow->addWidget(url, 1);
    auto* copy = new Button(QStringLiteral("Copy"), ButtonKind::tonal, ButtonSize::small);
    copy->setObjectName(QStringLiteral("shareCopy"));
    copy->setIconName(QStringLiteral("content_copy"));
    // Copying uses the full address held here, not the label, which may show it shortened.
    const QString address = link->url;
    connect(copy, &Button::clicked, this, [this, address] { _copy(address); });
    boxRow->addWidget(copy);
    box->column()->addLayout(boxRow);
    content->addWidget(box);
    content->addSpacing(10);

    auto* views = new QHBoxLayout;
    views->setSpacing(6);
    views->addWidget(new IconLabel(QStringLiteral("visibility"), 16, PaletteRole::muted));
    // The text is worked out once for this card and does not age on its own; a reload or setClock
    // brings it up to date.
    auto* count = new TextLabel(sharing::viewCountText(*link, now()), TextStyle::caption, PaletteRole::muted);
    count->setObjectName(QStringLiteral("shareViews"));
    views->addWidget(count, 1);
    content->addLayout(views);

    const std::int64_t id = link->id;
    if (isList()) {
        content->addSpacing(6);
        auto* finished = new SwitchRow(QStringLiteral("Show finished tasks"));
        finished->setObjectName(QStringLiteral("shareShowCompleted"));
        // Set before the connection below, so showing the loaded state does not send it back to
        // the server as a change.
        finished->setChecked(link->showCompleted);
        connect(finished, &SwitchRow::toggled, this, [this, id](bool on) {
            start([id, on](ShareService& service) { return withoutAnswer(service.setShowCompleted(id, on)); });
        });
        content->addWidget(finished);
        m_changers << finished;
    }

    content->addSpacing(8);
    auto* reset = new Button(QStringLiteral("Reset link"), ButtonKind::outlined, ButtonSize::compact);
    reset->setObjectName(QStringLiteral("shareReset"));
    reset->setIconName(QStringLiteral("refresh"));
    connect(reset, &Button::clicked, this, [this, id] {
        // The question comes first because the old address cannot be kept: a reset breaks it for
        // everyone who has it.
        _ask(QStringLiteral("Reset the link?"),
             QStringLiteral("The current link stops working for everyone you sent it to."), QStringLiteral("Reset"),
             [id](ShareService& service) { return withoutAnswer(service.rotate(id)); },
             QStringLiteral("New link issued."));
    });
    content->addWidget(reset, 0, Qt::AlignLeft);
    m_changers << reset;
    return card;
}

QWidget* ShareScreen::buildPeopleCard()
{
    Card* card = makeCard(QStringLiteral("People with access"),
                          QStringLiteral("They sign in to their own orvel account to see it."), nullptr);
    QVBoxLayout* content = card->column();
    content->addWidget(m_inviteRow);
    // rebuildCards hid the row before moving it, so it has to be shown again in its new card.
    m_inviteRow->show();
    content->addSpacing(8);

    const QList<Share> shares = m_info ? m_info->shares : QList<Share>{};
    if (shares.isEmpty()) {
        auto* nobody = new TextLabel(QStringLiteral("Nobody else yet."), TextStyle::body, PaletteRole::muted);
        nobody->setObjectName(QStringLiteral("shareNobody"));
        content->addSpacing(4);
        content->addWidget(nobody);
    }
    for (const Share& share : shares)
        content->addWidget(buildPersonRow(share));
    return card;
}

QWidget* ShareScreen::buildPersonRow(const Share& share)
{
    auto* person = new QWidget;
    person->setObjectName(QStringLiteral("sharePerson"));
    auto* column = new QVBoxLayout(person);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);

    auto* avatar = new Avatar(sharing::avatarLetters(share), 36);
    avatar->setColours(QColor(0xF0, 0xFD, 0xFA), QColor(0x0F, 0x76, 0x6E));
    avatar->setFocusPolicy(Qt::NoFocus);
    // The picture is decoration here: it takes no focus, and clicks on it pass to the row beneath.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(avatar);

    auto* words = new QVBoxLayout;
    words->setSpacing(1);
    auto* name = new TextLabel(sharing::personName(share), TextStyle::bodyStrong);
    name->setElide(Qt::ElideRight);
    words->addWidget(name);
    auto* status = new TextLabel(sharing::statusLine(share, now()), TextStyle::caption, PaletteRole::muted);
    status->setObjectName(QStringLiteral("shareStatus"));
    status->setElide(Qt::ElideRight);
    words->addWidget(status);
    row->addLayout(words, 1);

    auto* access = new QComboBox;
    access->setObjectName(QStringLiteral("shareAccess"));
    access->addItem(QStringLiteral("Can view"), QStringLiteral("read"));
    access->addItem(QStringLiteral("Can edit"), QStringLiteral("write"));
    // Any access value other than write is shown as "Can view".
    access->setCurrentIndex(share.access == QStringLiteral("write") ? 1 : 0);
    access->setAccessibleName(QStringLiteral("Access of ") + sharing::personName(share));
    // Tighter than a form's drop-down, so that the name and status keep their room on a narrow page.
    access->setStyleSheet(QStringLiteral("QComboBox { padding: 6px 8px; padding-right: 26px; }"
                                         "QComboBox:focus, QComboBox:on { padding: 5px 7px; padding-right: 25px; }"));
    const std::int64_t id = share.id;
    const QString current = share.access;
    // activated fires for a choice made by the user, not for setCurrentIndex above, so building
    // the row sends nothing. It also fires when the same entry is picked again, which the
    // comparison with current filters out. That value stays right because a finished change
    // rebuilds the row.
    connect(access, &QComboBox::activated, this, [this, access, id, current](int index) {
        const QString chosen = access->itemData(index).toString();
        if (chosen == current)
            return;
        start([id, chosen](ShareService& service) { return withoutAnswer(service.setAccess(id, chosen)); });
    });
    row->addWidget(access);
    m_changers << access;

    auto* remove = new IconButton(QStringLiteral("close"), QStringLiteral("Remove"), 34);
    remove->setObjectName(QStringLiteral("shareRemove"));
    const QString who = sharing::personName(share);
    connect(remove, &IconButton::clicked, this, [this, id, who] {
        _ask(QStringLiteral("Remove ") + who + QLatin1Char('?'), QStringLiteral("They lose access straight away."),
             QStringLiteral("Remove"), [id](ShareService& service) { return service.revoke(id); },
             QStringLiteral("Access removed."));
    });
    row->addWidget(remove);
    m_changers << remove;
    column->addLayout(row);

    // A person who has already joined, or an invitation that came without an address, gets no copy
    // button.
    if (share.isWaiting() && !share.inviteUrl.isEmpty()) {
        auto* copy = new Button(QStringLiteral("Copy invite link"), ButtonKind::text, ButtonSize::small);
        copy->setObjectName(QStringLiteral("shareCopyInvite"));
        copy->setIconName(QStringLiteral("link"));
        const QString inviteUrl = share.inviteUrl;
        connect(copy, &Button::clicked, this, [this, inviteUrl] { _copy(inviteUrl, QStringLiteral("Invite link")); });
        auto* indent = new QHBoxLayout;
        // 48 is the avatar's 36 plus the row spacing of 12, so the button lines up under the name.
        indent->setContentsMargins(48, 0, 0, 0);
        indent->addWidget(copy, 0, Qt::AlignLeft);
        indent->addStretch(1);
        column->addLayout(indent);
    }
    return person;
}

bool ShareScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Pulling down with the wheel at the top of the list reloads it.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel && !m_loading) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = m_scroll->verticalScrollBar();
        if (bar->value() == bar->minimum() && wheel->angleDelta().y() > 0) {
            // Steps add up until they reach the threshold. A common mouse reports 120 for a notch,
            // so three notches at the top give 360 and reload; a touchpad gets there in more,
            // smaller steps.
            m_pull += wheel->angleDelta().y();
            if (m_pull >= kPullThreshold) {
                m_pull = 0;
                reload();
                // The event that triggers the reload is swallowed, so the list does not handle it
                // as well.
                return true;
            }
        } else {
            // Turning the wheel the other way, or turning it away from the top, starts the count
            // again, so only an unbroken pull reloads.
            m_pull = 0;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvel

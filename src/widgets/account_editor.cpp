// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/account_editor.h"

#include "providers/auth_provider.h"
#include "services/api_exception.h"
#include "theme/text_label.h"
#include "ui/button.h"
#include "ui/text_field.h"

#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace orvel {

namespace {

const QColor kRose(0xF4, 0x3F, 0x5E);

// Rethrows the stored exception to sort it by type. Only an ApiException is passed on as a
// refusal, so only its text can reach the user unchanged.
QString readableFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& refused) {
        return _readable(refused.message(), true);
    } catch (const std::exception& other) {
        return _readable(QString::fromUtf8(other.what()));
    } catch (...) {
        // An empty text matches no keyword and so ends as the connection message.
        return _readable({});
    }
}

} // namespace

// The keywords are tried before refused is looked at, so a refusal naming "email" is reworded too.
// For example "Name too long" is shown as it stands when refused is true, but becomes the
// connection message when it is false; a refusal of blanks only does as well.
QString _readable(const QString& failure, bool refused)
{
    if (failure.contains(QStringLiteral("email")))
        return QStringLiteral("That email is already in use.");
    if (failure.contains(QStringLiteral("username")))
        return QStringLiteral("That username is taken.");
    // The service's own refusal ("That user name is taken.") is no connection problem.
    if (refused && !failure.trimmed().isEmpty())
        return failure;
    return QStringLiteral("Could not save your changes. Check your connection.");
}

AccountEditor::AccountEditor(QWidget* anywhere, AuthProvider* auth)
    : Dialog(anywhere, QStringLiteral("Edit account"))
    , m_auth(auth)
    , m_errorLine(new TextLabel({}, TextStyle::caption, kRose))
    , m_name(new TextField(QStringLiteral("Name")))
    , m_username(new TextField(QStringLiteral("Username")))
    , m_email(new TextField(QStringLiteral("Email")))
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_errorLine->setObjectName(QStringLiteral("accountError"));
    m_errorLine->setWordWrap(true);
    m_errorLine->hide();
    column->addWidget(m_errorLine);
    column->addWidget(m_name);
    column->addWidget(m_username);
    column->addWidget(m_email);
    m_username->editor()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_email->editor()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase
                                           | Qt::ImhNoPredictiveText);
    // Without a provider or a signed-in user the fields stay blank.
    if (m_auth && m_auth->user()) {
        const User& user = *m_auth->user();
        m_name->setText(user.name);
        m_username->setText(user.username);
        m_email->setText(user.email);
    }
    setBody(body);

    addAction(QStringLiteral("Cancel"), DialogRole::reject);
    // Save runs _save(), which closes the dialog itself once the service has agreed. The returned
    // task is dropped here: a QCoro task starts at once and goes on without its handle.
    m_save = addCustomAction(QStringLiteral("Save"), ButtonKind::filled, [this] { _save(); }, true);
    for (TextField* field : {m_name, m_username, m_email})
        connect(field, &TextField::submitted, this, [this] { _save(); });
}

AccountEditor* AccountEditor::open(QWidget* anywhere, AuthProvider* auth)
{
    auto* editor = new AccountEditor(anywhere, auth);
    // The static open() hides the base class's method of that name, hence the qualified call.
    editor->Dialog::open();
    return editor;
}

// An empty optional clears the text and hides the line; a value shows it, even when the string is
// empty.
void AccountEditor::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
    // The panel grows or shrinks with the line instead of squeezing the fields.
    if (QLayout* layout = panel()->layout())
        layout->invalidate();
    relayout();
}

// Runs until the service answers, with m_saving set so that a second click or a submit from a
// field does nothing meanwhile. The old error is cleared first, and both outcomes pass through the
// same reset of the button before the result is shown.
QCoro::Task<> AccountEditor::_save()
{
    if (m_saving || !m_auth)
        co_return;
    m_saving = true;
    m_save->setBusy(true);
    setError(std::nullopt);

    // The dialog can be destroyed while the request is under way. After the co_await no member may
    // be touched until self has been checked.
    QPointer<AccountEditor> self(this);
    AuthProvider* auth = m_auth;
    ProfileChanges changes;
    changes.name = m_name->text().trimmed();
    changes.username = m_username->text().trimmed();
    changes.email = m_email->text().trimmed();
    std::optional<QString> failure;
    try {
        co_await auth->updateProfile(changes);
    } catch (...) {
        failure = readableFailure(std::current_exception());
    }
    if (!self)
        co_return;
    m_saving = false;
    m_save->setBusy(false);
    // A failure keeps the dialog open with the texts still in the fields. On success, a dialog
    // that is already being dismissed is not accepted on top of that.
    if (failure)
        setError(failure);
    else if (!isDismissing())
        accept();
}

} // namespace orvel

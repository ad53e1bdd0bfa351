// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/text_field.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>

namespace orvel {
namespace {

// Puts text fields into a test window, types into their editors with simulated keys and checks
// what the fields report. A validator takes the text and returns the message to show, where an
// empty string means the text is fine; this one counts blanks as nothing entered. Messages change
// when validate() or validateAll() runs and not while typing, so the tests check the state both
// before and after such a call.
QString required(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("Enter your email or username") : QString();
}

using TextFieldTest = test::WindowTest;

TEST_F(TextFieldTest, ShowsItsMessageOnlyWhenValidated)
{
    auto* field = new TextField(QStringLiteral("Email or username"), QStringLiteral("jane@example.com"));
    column->addWidget(field);
    field->setValidator(required);

    // Three blanks are text, but they trim to nothing, so the validation below must fail.
    QTest::keyClicks(field->editor(), QStringLiteral("   "));
    EXPECT_FALSE(field->isMessageShown()) << "typing must not validate";

    EXPECT_FALSE(field->validate());
    EXPECT_TRUE(field->isMessageShown());
    EXPECT_EQ(field->error(), QStringLiteral("Enter your email or username"));

    // Fixing the text leaves the message until the next validation.
    QTest::keyClicks(field->editor(), QStringLiteral("ana"));
    EXPECT_TRUE(field->isMessageShown());
    EXPECT_TRUE(field->validate());
    EXPECT_FALSE(field->isMessageShown());
}

TEST_F(TextFieldTest, EnterOrReturnSubmits)
{
    auto* field = new TextField(QStringLiteral("Password"));
    column->addWidget(field);
    QSignalSpy submitted(field, &TextField::submitted);
    QTest::keyClick(field->editor(), Qt::Key_Return);
    // Qt tells the main Return key from Enter on the number pad, so both are pressed and two
    // signals are expected.
    QTest::keyClick(field->editor(), Qt::Key_Enter);
    EXPECT_EQ(submitted.count(), 2);
}

TEST_F(TextFieldTest, PasswordModeHidesTheTextUntilRevealed)
{
    auto* field = new TextField(QStringLiteral("Password"), QStringLiteral("••••••••"));
    column->addWidget(field);
    field->setPasswordMode(true);
    // The blanks around the word show that the field does not trim a password.
    QTest::keyClicks(field->editor(), QStringLiteral("  secret  "));
    EXPECT_EQ(field->editor()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->text(), QStringLiteral("  secret  ")) << "passwords are kept exactly as typed";

    auto* reveal = field->findChild<QAbstractButton*>();
    ASSERT_NE(reveal, nullptr);
    QTest::mouseClick(reveal, Qt::LeftButton);
    EXPECT_EQ(field->editor()->echoMode(), QLineEdit::Normal);
    // A second click hides the text again, so the button toggles.
    QTest::mouseClick(reveal, Qt::LeftButton);
    EXPECT_EQ(field->editor()->echoMode(), QLineEdit::Password);
}

TEST_F(TextFieldTest, ValidateAllShowsEveryMessageAndFocusesTheFirstFailure)
{
    // This field gets no validator and must pass even though it is empty.
    auto* name = new TextField(QStringLiteral("Name"));
    auto* user = new TextField(QStringLiteral("Username"));
    auto* mail = new TextField(QStringLiteral("Email"));
    for (auto* f : {name, user, mail})
        column->addWidget(f);
    user->setValidator([](const QString& t) {
        return t.trimmed().size() < 3 ? QStringLiteral("Pick a username (min 3 characters)") : QString();
    });
    mail->setValidator([](const QString& t) {
        return t.contains(QLatin1Char('@')) ? QString() : QStringLiteral("Enter a valid email");
    });
    // Five characters long but two after trimming, so it falls short of three.
    user->setText(QStringLiteral("ab   "));
    mail->setText(QStringLiteral("a"));
    // Focus starts on a field that passes, so finding it on the username later proves that
    // validateAll moved it.
    name->setFocus();

    EXPECT_FALSE(validateAll({name, user, mail}));
    EXPECT_FALSE(name->isMessageShown());
    EXPECT_TRUE(user->isMessageShown());
    // The check does not stop at the username: the fields after the first failure are validated as
    // well.
    EXPECT_TRUE(mail->isMessageShown());
    EXPECT_TRUE(user->editor()->hasFocus());

    user->setText(QStringLiteral("ana"));
    mail->setText(QStringLiteral("a@"));
    EXPECT_TRUE(validateAll({name, user, mail}));
    EXPECT_FALSE(mail->isMessageShown());
}

} // namespace
} // namespace orvel

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"
#include "ui/text_field.h"
#include "widgets/quick_add_field.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;

namespace {

// Thursday 5 March 2026, 10:00.
const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));

class QuickAddFieldTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        session = std::make_unique<FixtureSession>(nullptr, kNow);
        session->signIn();
        session->http.answer("POST", QStringLiteral("/todos/"),
                             R"({"id":500,"title":"Call Tom","priority":3,"priority_label":"High"})", 201);
        session->http.clearRequests();
        field = new QuickAddField(&session->todos, central);
        field->setClock([] { return kNow; });
        column->addWidget(field);
        column->addStretch();
        field->focusField();
    }

    void type(const QString& text) { QTest::keyClicks(field->editor(), text); }

    QStringList chipTexts() const
    {
        QStringList texts;
        for (QWidget* chip : field->chips())
            texts << chip->accessibleName();
        return texts;
    }

    // The body of the one POST sent, as compact JSON.
    std::string postedBody() const
    {
        EXPECT_EQ(session->http.requests().filter(QStringLiteral("POST")).size(), 1);
        const int at = static_cast<int>(session->http.requests().indexOf(QStringLiteral("POST /todos/")));
        if (at < 0)
            return {};
        return boost::json::serialize(boost::json::parse(session->http.bodies().at(at).toStdString()));
    }

    std::unique_ptr<FixtureSession> session;
    QuickAddField* field = nullptr;
};

TEST_F(QuickAddFieldTest, EnterCreatesTheTaskWithWhatTheLineSays)
{
    QSignalSpy created(field, &QuickAddField::created);
    type(QStringLiteral("Call Tom tomorrow at 5 for 1h30 #work !high remind 30m before"));
    EXPECT_EQ(chipTexts(), (QStringList{QStringLiteral("Tomorrow"), QStringLiteral("17:00"),
                                        QStringLiteral("Estimate 1h 30m"), QStringLiteral("Work"),
                                        QStringLiteral("High priority"), QStringLiteral("Reminder 30m before")}));

    QTest::keyClick(field->editor(), Qt::Key_Return);
    ASSERT_TRUE(created.wait(10000));

    EXPECT_EQ(postedBody(),
              R"({"title":"Call Tom","notes":"","category":1,"priority":3,"due_date":"2026-03-06",)"
              R"("due_time":"17:00","estimated_minutes":90,"auto_complete":false,)"
              R"("reminder_times":["2026-03-06T15:30:00.000Z"]})");
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(field->chips().isEmpty());
}

TEST_F(QuickAddFieldTest, ClickingAChipPutsItsWordsBackIntoTheTitle)
{
    QSignalSpy created(field, &QuickAddField::created);
    type(QStringLiteral("Watch Friday Night Lights"));
    ASSERT_EQ(chipTexts(), QStringList{QStringLiteral("Tomorrow")});
    EXPECT_EQ(field->reading().title, QStringLiteral("Watch Night Lights"));

    QTest::mouseClick(field->chips().front(), Qt::LeftButton);
    EXPECT_TRUE(field->chips().isEmpty());
    EXPECT_EQ(field->reading().title, QStringLiteral("Watch Friday Night Lights"));
    // Typing further leaves the word alone.
    type(QStringLiteral(" today"));
    EXPECT_EQ(chipTexts(), QStringList{QStringLiteral("Today")});

    QTest::keyClick(field->editor(), Qt::Key_Return);
    ASSERT_TRUE(created.wait(10000));
    const std::string body = postedBody();
    EXPECT_NE(body.find(R"("title":"Watch Friday Night Lights")"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("due_date":"2026-03-05")"), std::string::npos) << body;
}

TEST_F(QuickAddFieldTest, AGroupTheUserCannotFileIntoStaysInTheTitleAndItsChipSaysSo)
{
    // "Book club" is shared for viewing only.
    type(QStringLiteral("Pick a novel #book"));
    EXPECT_EQ(chipTexts(), QStringList{QStringLiteral("No group \"book\"")});
    EXPECT_EQ(field->reading().title, QStringLiteral("Pick a novel #book"));
    EXPECT_FALSE(field->reading().categoryId);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(field->chips().front()), nullptr);
}

TEST_F(QuickAddFieldTest, ARefusalShowsTheServiceMessageAndKeepsTheText)
{
    session->http.answer("POST", QStringLiteral("/todos/"), R"({"detail":"Title is too long."})", 400);
    type(QStringLiteral("Call Tom tomorrow"));
    QTest::keyClick(field->editor(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->busy() && !field->error().isEmpty(); }, 2000));

    EXPECT_EQ(field->error(), QStringLiteral("Title is too long."));
    EXPECT_EQ(field->text(), QStringLiteral("Call Tom tomorrow"));
    EXPECT_EQ(chipTexts(), QStringList{QStringLiteral("Tomorrow")});
}

TEST_F(QuickAddFieldTest, ALineOfOnlyDetailsAsksForATitleAndSendsNothing)
{
    type(QStringLiteral("tomorrow !high"));
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_FALSE(field->error().isEmpty());
    EXPECT_TRUE(session->http.requests().filter(QStringLiteral("POST")).isEmpty());
}

TEST_F(QuickAddFieldTest, EscClearsTheLineAndThenLeavesIt)
{
    QSignalSpy dismissed(field, &QuickAddField::dismissed);
    type(QStringLiteral("Call Tom tomorrow"));
    QTest::keyClick(field->editor(), Qt::Key_Escape);
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(field->chips().isEmpty());
    EXPECT_EQ(dismissed.count(), 0);

    QTest::keyClick(field->editor(), Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
}

} // namespace

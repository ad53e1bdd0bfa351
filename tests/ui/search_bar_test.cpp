// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/search_bar.h"
#include "widgets/shortcuts_sheet.h"
#include "window_fixture.h"

#include "ui/bottom_sheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace orvel;

namespace {

using SearchBarTest = test::WindowTest;

TEST_F(SearchBarTest, TypingReportsTheQueryAndEscClosesAndClears)
{
    auto* bar = new SearchBar(central);
    column->addWidget(bar);
    column->addStretch();
    QSignalSpy queries(bar, &SearchBar::queryChanged);
    QSignalSpy closed(bar, &SearchBar::closed);
    QObject::connect(bar, &SearchBar::queryChanged, bar, [bar](const QString& query) {
        bar->setMatchCount(query.size() == 1 ? 12 : query.size() == 2 ? 1 : 0);
    });

    bar->open();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->editor()->hasFocus());
    QTest::keyClicks(bar->editor(), QStringLiteral("mil"));
    EXPECT_EQ(queries.count(), 3);
    EXPECT_EQ(queries.last().at(0).toString(), QStringLiteral("mil"));
    EXPECT_EQ(bar->countText(), QStringLiteral("No matches"));
    QTest::keyClick(bar->editor(), Qt::Key_Backspace);
    EXPECT_EQ(bar->countText(), QStringLiteral("1 match"));
    QTest::keyClick(bar->editor(), Qt::Key_Backspace);
    EXPECT_EQ(bar->countText(), QStringLiteral("12 matches"));

    QTest::keyClick(bar->editor(), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->isOpen());
    EXPECT_EQ(bar->query(), QString());
}

using ShortcutsSheetTest = test::WindowTest;

TEST_F(ShortcutsSheetTest, QuestionMarkAndCtrlSlashOpenTheScreensListButTypingAQuestionDoesNot)
{
    auto* target = new QWidget(central);
    target->setFocusPolicy(Qt::StrongFocus);
    auto* line = new QLineEdit(central);
    column->addWidget(target);
    column->addWidget(line);
    target->show();
    line->show();
    int asked = 0;
    installShortcutsSheet(central, QStringLiteral("Tasks"), [&asked] {
        ++asked;
        return QList<ShortcutGroup>{{QStringLiteral("Tasks"),
                                     {{{QStringLiteral("Q"), QStringLiteral("Ctrl+Space")}, QStringLiteral("Add a task")},
                                      {{QStringLiteral("Ctrl+F"), QStringLiteral("/")}, QStringLiteral("Search")}}}};
    });

    line->setFocus();
    QTest::keyClick(line, '?');
    EXPECT_EQ(line->text(), QStringLiteral("?"));
    EXPECT_EQ(asked, 0);

    target->setFocus();
    QTest::keyClick(target, Qt::Key_Question);
    ASSERT_EQ(asked, 1);
    auto* sheet = central->findChild<BottomSheet*>();
    ASSERT_NE(sheet, nullptr);
    auto* list = sheet->findChild<QWidget*>(QStringLiteral("shortcuts"));
    ASSERT_NE(list, nullptr);
    QStringList keys;
    for (QWidget* child : list->findChildren<QWidget*>()) {
        if (child->accessibleName().contains(QStringLiteral(" or ")))
            keys << child->accessibleName();
    }
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Q or Ctrl+Space"), QStringLiteral("Ctrl+F or /")}));

    // A second press while it shows opens no second sheet; Esc closes it.
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : sheet;
    QTest::keyClick(focused, Qt::Key_Question);
    EXPECT_EQ(asked, 1);
    QTest::keyClick(focused, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return central->findChild<BottomSheet*>() == nullptr; }, 3000));

    target->setFocus();
    QTest::keyClick(target, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(asked, 2);
}

} // namespace

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/todo_editor.h"
#include "theme/plain_text.h"
#include "theme/text_label.h"
#include "ui/bottom_sheet.h"
#include "ui/toast.h"
#include "widgets/account_editor.h"
#include "widgets/group_sheet.h"
#include "widgets/invitation_card.h"
#include "widgets/task_detail.h"
#include "window_fixture.h"

#include <QLabel>
#include <QApplication>
#include <QTextDocument>

#include <functional>

namespace orvel {
namespace {

// What a label puts on screen: its text, or what its markup reads as.
QString shownText(const QLabel* label)
{
    // Plain text is drawn as it is. Any other format is run through a document, which drops tags
    // and decodes entities, so "&lt;b&gt;" counts as the "<b>" a reader sees.
    if (label->textFormat() == Qt::PlainText)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Every label under root that shows text, with its format.
struct Shown {
    QString text;
    Qt::TextFormat format;
};

// Searches all levels below root but not root itself, and does not look at visibility, so hidden
// labels are held to the same rules.
QList<Shown> shownLabels(const QWidget* root)
{
    QList<Shown> found;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            found.append({shownText(label), label->textFormat()});
    }
    return found;
}

using PlainTextTest = test::WindowTest;

// Another person's name, a title or a message from the service, as every place that shows one
// must show it: as the characters it holds, loading nothing.
TEST_F(PlainTextTest, EveryPlaceShowingAnotherPersonsTextShowsItsCharacters)
{
    // One way of putting foreign text on screen. The name only serves failure messages; show
    // builds the widget under host and returns the root whose labels are searched.
    struct Place {
        const char* name;
        std::function<QWidget*(QWidget* host, const QString& text)> show;
    };
    const Place places[] = {
        {"group sheet of a shared group",
         [](QWidget* host, const QString& text) -> QWidget* {
             // Shared with read access and an owner, so the text arrives both as the group's name
             // and as the name of its owner.
             Category group;
             group.id = 7;
             group.name = text;
             group.access = QStringLiteral("read");
             group.isShared = true;
             group.ownerName = text;
             return showGroupSheet(host, AppContext{}, group);
         }},
        {"invitation card",
         [](QWidget* host, const QString& text) -> QWidget* {
             Invitation invitation;
             invitation.id = 4;
             invitation.fromName = text;
             invitation.fromEmail = text;
             invitation.targetName = text;
             return new InvitationCard(nullptr, invitation, host);
         }},
        {"task detail of a shared task",
         [](QWidget* host, const QString& text) -> QWidget* {
             // The same text fills the title, notes, owner, category and attachment name, so the
             // format check reaches the labels of all of them.
             Todo todo;
             todo.id = 5;
             todo.title = text;
             todo.notes = text;
             todo.access = QStringLiteral("read");
             todo.isShared = true;
             todo.ownerName = text;
             todo.categoryName = text;
             todo.attachments = {Attachment{8, text, QStringLiteral("5 B"), QStringLiteral("text/plain"), {}}};
             return new TaskDetail(AppContext{}, todo, [] {}, true, host);
         }},
        {"editor of a view-only task",
         [](QWidget* host, const QString& text) -> QWidget* {
             // The title is fixed here, which leaves the owner's name as the only source of the
             // text: the test passes only if the editor shows who owns the task.
             Todo todo;
             todo.id = 5;
             todo.title = QStringLiteral("Pay rent");
             todo.access = QStringLiteral("read");
             todo.isShared = true;
             todo.ownerName = text;
             return new TodoEditor(AppContext{}, todo, host);
         }},
        {"account editor refusal",
         [](QWidget* host, const QString& text) -> QWidget* {
             // The refusal is set by hand, as a message from the service would be, so no account
             // service is needed.
             AccountEditor* editor = AccountEditor::open(host, nullptr);
             editor->setError(text);
             return editor;
         }},
        {"toast",
         [](QWidget* host, const QString& text) -> QWidget* { return Toast::show(host, text); }},
    };
    // What goes in and what must be readable on screen. They differ only where a direction control
    // is replaced.
    struct Text {
        QString text;
        QString shown;
    };
    const Text texts[] = {
        {QStringLiteral("<b>x</b>"), QStringLiteral("<b>x</b>")},
        {QStringLiteral("<img src=\"/dev/zero\">"), QStringLiteral("<img src=\"/dev/zero\">")},
        {QStringLiteral("<h1>SESSION EXPIRED</h1><a href=\"https://evil.example\">log in</a>"),
         QStringLiteral("<h1>SESSION EXPIRED</h1><a href=\"https://evil.example\">log in</a>")},
        // A right-to-left override is shown, not obeyed.
        {QStringLiteral("invoice\u202Etxt.exe"), QStringLiteral("invoice\uFFFDtxt.exe")},
    };
    // Six places times four texts. Each round builds a fresh widget, so nothing carries over from
    // the text before.
    for (const Place& place : places) {
        for (const auto& [text, expected] : texts) {
            QWidget* root = place.show(central, text);
            ASSERT_NE(root, nullptr) << place.name;
            // Showing the widget and running the event loop once lets work that was put off until
            // then reach the labels before they are read.
            root->show();
            QApplication::processEvents();
            const QList<Shown> labels = shownLabels(root);
            bool showsIt = false;
            for (const Shown& label : labels) {
                // No label guesses: markup is only ever read where it was asked for.
                EXPECT_NE(label.format, Qt::AutoText) << place.name << ": " << label.text.toStdString();
                // Checked on every label, not just the matching one: a single leftover override
                // could still turn the text around it.
                EXPECT_FALSE(label.text.contains(QChar(0x202E))) << place.name;
                // One label is enough, and it may hold more than the text, such as a phrase around
                // an owner's name.
                showsIt = showsIt || label.text.contains(expected);
            }
            EXPECT_TRUE(showsIt) << place.name << " does not show " << expected.toStdString();
            // Removes the widget from the shared host before the next round adds its own.
            delete root;
        }
    }
}

TEST_F(PlainTextTest, TextLabelIsPlainUnlessAskedAndShowsBidiControlsRatherThanObeyingThem)
{
    // The markup goes through the constructor here and the override through setText() below, so
    // both ways in are covered.
    TextLabel label(QStringLiteral("<b>x</b>"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QStringLiteral("<b>x</b>"));

    label.setText(QStringLiteral("invoice\u202Etxt.exe"));
    // text() gives back the replaced string, so a caller cannot read the original from the label
    // again.
    EXPECT_EQ(label.text(), QStringLiteral("invoice\uFFFDtxt.exe"));

    struct Case {
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a\u202Ab\u202Bc\u202Cd\u202De\u202Ff"), QStringLiteral("a\uFFFDb\uFFFDc\uFFFDd\uFFFDe\u202Ff")},
        {QStringLiteral("\u2066x\u2067y\u2068z\u2069"), QStringLiteral("\uFFFDx\uFFFDy\uFFFDz\uFFFD")},
        // Right-to-left letters and the marks that only steer neutral characters stay.
        {QStringLiteral("שלום \u200F(1)"), QStringLiteral("שלום \u200F(1)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withoutBidiControls(c.text), c.shown) << c.text.toStdString();
}

TEST_F(PlainTextTest, ToolTipsAndMenuEntriesShowTheirTextAsWritten)
{
    // Qt decides by the look of a tooltip whether it is rich text. The helper settles this by
    // always returning markup with the original characters escaped in it.
    const QString tip = plainToolTip(QStringLiteral("<img src=\"/dev/zero\"> & co"));
    // A tooltip that reads as markup, and whose markup reads back as the text itself.
    ASSERT_TRUE(Qt::mightBeRichText(tip));
    QTextDocument document;
    document.setHtml(tip);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("<img src=\"/dev/zero\"> & co"));
    // Empty stays empty, since wrapping it in markup would make Qt pop up a blank tooltip where
    // there should be none.
    EXPECT_TRUE(plainToolTip(QString()).isEmpty());

    // In a menu entry a single ampersand marks the shortcut letter and vanishes; a doubled one is
    // drawn as one.
    EXPECT_EQ(literalMnemonic(QStringLiteral("Tom & Jerry")), QStringLiteral("Tom && Jerry"));
}

} // namespace
} // namespace orvel

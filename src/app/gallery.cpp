// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/gallery.h"

#include "screens/sign_in_texts.h"
#include "theme/brand_mark.h"
#include "theme/error_banner.h"
#include "theme/field_label.h"
#include "theme/icon_label.h"
#include "theme/motion.h"
#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "theme/theme_manager.h"
#include "theme/tones.h"
#include "ui/avatar.h"
#include "ui/bottom_sheet.h"
#include "ui/button.h"
#include "ui/card.h"
#include "ui/chip.h"
#include "ui/dialog.h"
#include "ui/divider.h"
#include "ui/empty_state.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/menu.h"
#include "ui/pill.h"
#include "ui/radio_row.h"
#include "ui/scroll_column.h"
#include "ui/segmented_control.h"
#include "ui/side_drawer.h"
#include "ui/slider_row.h"
#include "ui/spinner.h"
#include "ui/switch.h"
#include "ui/text_area.h"
#include "ui/text_field.h"
#include "ui/toast.h"
#include "ui/top_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QVBoxLayout>

namespace orvel {

// Draws sample pages off screen and saves each as PNG pictures, light and dark, narrow and wide. A
// page is a named builder function: render() makes a fresh window for each picture, sizes it, has
// the builder fill it, shows it, runs the steps that the builder left on the stage, then grabs the
// window. Builders ask wide() which layout to use, so the window must have its size before they
// run. Work that needs real geometry, such as placing a floating button or opening a sheet, waits
// in those steps.
bool GalleryStage::wide() const { return m_window->width() >= 900; }

void GalleryStage::runSteps()
{
    // Steps run in the order of the list, and builders rely on that: taskPage() places its
    // floating button in one step, and sheetPage() opens the sheet in a later one.
    for (const auto& step : std::as_const(m_steps))
        step();
    // Emptying the list makes a second call do nothing, so a step such as the one that deletes the
    // sample menu cannot run twice.
    m_steps.clear();
}

// The kit pages are registered first, so pages that a caller adds later come after them in
// pageNames() and in the output of render().
Gallery::Gallery() { addKitPages(*this); }

void Gallery::addPage(const QString& name, GalleryBuilder build)
{
    // Names are not checked for duplicates. The name becomes part of the picture's file name, so
    // it has to be unique and usable in a path: two pages of one name would write to the same four
    // files.
    m_pages.append({name, std::move(build)});
}

QStringList Gallery::pageNames() const
{
    QStringList names;
    for (const Page& page : m_pages)
        names.append(page.name);
    return names;
}

QStringList Gallery::render(const QString& outDir, ThemeManager& themes, const QString& prefix) const
{
    QStringList written;
    // mkpath() also succeeds when the directory is already there. On failure the empty list is
    // returned before the theme or the motion setting is touched, so there is nothing to restore.
    if (!QDir().mkpath(outDir))
        return written;
    // Motion is a global setting, so its old value is kept and put back at the end. It is off
    // while pictures are taken so that they do not depend on how far an animation has come.
    const bool wasAnimated = motion::enabled();
    motion::setEnabled(false);
    const ThemeMode previousMode = themes.mode();
    struct Shot {
        bool dark;
        QSize size;
        QString label;
    };
    // Both themes at both sizes, which makes four pictures a page. The ten kit pages alone give 40
    // files when the prefix matches them all. The label ends up in the file name, so each has to
    // differ.
    const Shot shots[] = {{false, narrowSize, QStringLiteral("light-narrow")},
                          {false, wideSize, QStringLiteral("light-wide")},
                          {true, narrowSize, QStringLiteral("dark-narrow")},
                          {true, wideSize, QStringLiteral("dark-wide")}};
    for (const Page& page : m_pages) {
        // The prefix picks pages by the start of their name: "kit-s" takes kit-sheet and
        // kit-settings, which is eight pictures, and an empty prefix takes every page.
        if (!page.name.startsWith(prefix))
            continue;
        for (const Shot& shot : shots) {
            // The theme is set before the page is built, so the widgets are created under the
            // palette they are pictured in. A new window for each shot also means that no state
            // carries over from the one before.
            themes.setMode(shot.dark ? ThemeMode::dark : ThemeMode::light);
            QMainWindow window;
            // With this attribute show() still lays the window out and delivers its show and
            // resize events, but nothing appears on the screen.
            window.setAttribute(Qt::WA_DontShowOnScreen);
            auto* central = new QWidget(&window);
            auto* column = new QVBoxLayout(central);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            window.setCentralWidget(central);
            // This must come before the builder runs: wide() reads the window's width, and the
            // builder picks its column widths and directions from the answer just once.
            window.resize(shot.size);
            GalleryStage stage(&window);
            // The builder returns a page without a parent. Adding it to the layout hands it to the
            // central widget, so it is deleted with the window at the end of this round.
            column->addWidget(page.build(stage));
            window.show();
            // Lets the first show and resize events through, so that the page has its final size
            // when the steps measure it.
            QApplication::processEvents();
            stage.runSteps();
            // Steps may change sizes; let the layouts settle before the picture is taken.
            for (int round = 0; round < 12; ++round)
                QApplication::processEvents();
            // For example, the page kit-forms in the first shot becomes kit-forms-light-narrow.png
            // in outDir.
            const QString file = QDir(outDir).filePath(page.name + QLatin1Char('-') + shot.label
                                                       + QStringLiteral(".png"));
            // Only files that were really saved are listed. A picture that cannot be written is
            // left out and the run goes on, so a caller can tell a failure from the missing name.
            if (window.grab().save(file))
                written.append(file);
            window.hide();
        }
    }
    // Puts back what the caller had, since the loop leaves the theme at the mode of the last shot.
    themes.setMode(previousMode);
    motion::setEnabled(wasAnimated);
    return written;
}

namespace {

// Fixture content, kept small and fixed so that pictures compare run to run.
struct SampleTask {
    const char* title;
    // 3 is high and 2 is medium; any other value counts as low in both priorityColour() and
    // priorityLabel().
    int priority;
    // Ready-made text, in UTF-8 because of the middle dot. An empty string, not a null pointer,
    // means no due date: taskCard() reads the first character without a null check.
    const char* due;
    // Set by hand and not worked out from due, so the look of a row does not change with the day
    // on which the pictures are taken.
    bool late;
    // Follows the rule of due: empty means that no estimate is shown, and null is not allowed.
    const char* estimate;
    const char* group;
    QRgb groupColour;
    bool done;
};

// Between them the rows cover the cases taskCard() tells apart: the first is late, the fourth is
// done and has neither date nor estimate, and the sixth has a date but no estimate. Rows are taken
// from the top, so a page with fewer rows loses the last ones.
const SampleTask sampleTasks[] = {
    {"Call the bank about the card", 3, "Mar 5 · 09:30 · late", true, "15m", "Errands", 0xFFF43F5E, false},
    {"Draft the quarterly report", 2, "Mar 6 · 14:00", false, "2h", "Work", 0xFF0EA5E9, false},
    {"Book flights for the spring trip", 2, "Mar 8", false, "45m", "Home", 0xFF14B8A6, false},
    {"Water the plants", 1, "", false, "", "Home", 0xFF14B8A6, true},
    {"Review pull request #482", 3, "Mar 6 · 11:00", false, "30m", "Work", 0xFF0EA5E9, false},
    {"Buy oat milk and coffee beans", 1, "Mar 7", false, "", "Shopping", 0xFFA855F7, false},
};

// Has to agree with priorityLabel() on the numbers, since a chip takes its colour from here and
// its word from there.
QColor priorityColour(int priority)
{
    if (priority == 3)
        return QColor::fromRgba(tone::rose);
    if (priority == 2)
        return QColor::fromRgba(tone::amber);
    return QColor::fromRgba(tone::emerald);
}

QString priorityLabel(int priority)
{
    if (priority == 3)
        return QStringLiteral("High");
    if (priority == 2)
        return QStringLiteral("Medium");
    return QStringLiteral("Low");
}

// A round tick mark as the task rows will draw it.
class TickMark : public QWidget {
public:
    explicit TickMark(bool done, QWidget* parent = nullptr) : QWidget(parent), m_done(done)
    {
        // The size is fixed because the points of the tick in paintEvent() are plain pixel
        // positions for a widget of 22 by 22. Another size needs other points.
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset leaves a box from 1.5 to 20.5 on each axis, 19 pixels wide. The outline is
        // drawn with a pen 2 wide, which reaches 1 pixel past the box and so still ends half a
        // pixel inside the widget; without the inset its outer half would be cut off.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        if (m_done) {
            // Without this the filled box would also get a line from the painter's default pen.
            // The white pen for the tick is set only after the box is drawn.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(tone::emerald));
            painter.drawRoundedRect(box, 6, 6);
            QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(pen);
            painter.drawPolyline(QPolygonF({QPointF(6.5, 11.5), QPointF(9.5, 14.5), QPointF(15.5, 8)}));
        } else {
            painter.setPen(QPen(QColor::fromRgba(tone::teal), 2));
            // An open task shows only the outline, and the card stays visible through the middle.
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, 6, 6);
        }
    }

private:
    bool m_done;
};

// A plain filled circle that marks a group's colour. The colour is fixed at construction and does
// not follow the theme; the fixed square size is what makes the ellipse in paintEvent() a circle.
class Dot : public QWidget {
public:
    explicit Dot(const QColor& colour, int size = 8, QWidget* parent = nullptr)
        : QWidget(parent), m_colour(colour)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};

// Builds one small icon-and-text pair for the line under a task's title. Icon and text share the
// tint, so a late date turns rose as a whole. The result has no parent; the layout it is added to
// takes it over.
QWidget* meta(const QString& icon, const QString& text, Tint tint = PaletteRole::muted, bool strong = false)
{
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new IconLabel(icon, 15, tint));
    auto* label = new TextLabel(text, TextStyle::small, tint);
    // The heavier font replaces the one that came with the text style, so it has to be set after
    // the label is built.
    if (strong)
        label->setFont(appFont(12, 600));
    row->addWidget(label);
    return item;
}

// Turns one sample row into a card: the tick on the left, and on the right the title above a
// wrapping line of details. Priority and group are shown for each task, date and estimate only
// where the row has them.
QWidget* taskCard(const SampleTask& task)
{
    auto* card = new Card;
    card->setPadding(14);
    if (task.late)
        card->setBorderTint(QColor::fromRgba(tone::rose));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new TickMark(task.done), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    // A done task is both faded and struck through, so its state does not hang on colour alone.
    auto* title = new TextLabel(QString::fromUtf8(task.title), TextStyle::bodyStrong,
                                task.done ? PaletteRole::faint : PaletteRole::text);
    title->setStrikeOut(task.done);
    title->setElide(Qt::ElideRight);
    texts->addWidget(title);
    auto* metaRow = new QWidget;
    // The details wrap to a further line when the card is too narrow for them, as can happen in
    // the narrow pictures. The group is added last and so is the first to move down.
    auto* flow = new FlowLayout(metaRow, 10, 6);
    auto* chip = new Chip(priorityLabel(task.priority), priorityColour(task.priority));
    chip->setDot(true);
    chip->setFillOpacity(0.14);
    flow->addWidget(chip);
    // Tests the first character, which is the terminating zero for an empty string. "Water the
    // plants" therefore gets neither a date nor an estimate, just the chip and the group.
    if (*task.due) {
        flow->addWidget(task.late ? meta(QStringLiteral("event_busy"), QString::fromUtf8(task.due),
                                         QColor::fromRgba(tone::rose), true)
                                  : meta(QStringLiteral("event"), QString::fromUtf8(task.due)));
    }
    if (*task.estimate)
        flow->addWidget(meta(QStringLiteral("hourglass_empty"), QString::fromUtf8(task.estimate)));
    auto* group = new QWidget;
    auto* groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->setSpacing(5);
    groupRow->addWidget(new Dot(QColor::fromRgba(task.groupColour)));
    groupRow->addWidget(new TextLabel(QString::fromUtf8(task.group), TextStyle::small, PaletteRole::muted));
    flow->addWidget(group);
    texts->addWidget(metaRow);
    // The stretch gives the texts all the width that the tick leaves over, which the title needs
    // in order to know where to elide.
    row->addLayout(texts, 1);
    card->column()->addLayout(row);
    return card;
}

// A page of task rows under a top bar: the backdrop for sheets, dialogs, drawers and toasts.
QWidget* taskPage(GalleryStage& stage, int rows = 6)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(QStringLiteral("My Todos"));
    bar->setSubtitle(QStringLiteral("12 open · 3 done"));
    auto* menuButton = new IconButton(QStringLiteral("menu"), QStringLiteral("Groups"), 40);
    menuButton->setTint(PaletteRole::text);
    bar->setLeading(menuButton);
    bar->addAction(new Avatar(QStringLiteral("JD"), 34));
    column->addWidget(bar);
    auto* scroll = new ScrollColumn(stage.wide() ? 760 : 420);
    // The deep bottom margin leaves room under the last card for the floating button, which covers
    // the bottom right corner of the page.
    scroll->column()->setContentsMargins(16, 16, 16, 96);
    scroll->column()->setSpacing(10);
    // Both limits count: asking for more rows than there are samples simply shows all six.
    for (int i = 0; i < rows && i < static_cast<int>(std::size(sampleTasks)); ++i)
        scroll->column()->addWidget(taskCard(sampleTasks[i]));
    column->addWidget(scroll, 1);
    // The button is a child of the page but in no layout, because it floats over the list. Nothing
    // else gives it a position, which is why the step below does.
    auto* fab = new FloatingButton(QStringLiteral("add"), QStringLiteral("New task"), page);
    // The page has no usable size until the window is shown, so the corner is worked out
    // afterwards. A button 56 wide on a page 400 wide goes to x = 400 - 56 - 16 = 328. raise()
    // puts it above the list. The pointers captured here stay valid because the steps run while
    // the window still owns the page.
    stage.afterShown([fab, page] {
        fab->move(page->width() - fab->width() - 16, page->height() - fab->height() - 16);
        fab->raise();
    });
    return page;
}

QWidget* heading(const QString& text)
{
    auto* label = new TextLabel(text, TextStyle::overline, PaletteRole::faint);
    label->setContentsMargins(0, 6, 0, 8);
    return label;
}

// Cards of a kit page: side by side on a wide window, stacked on a narrow one.
struct KitPage {
    // What a builder returns to render(); it owns everything else on the page.
    QWidget* root;
    // The layout that lane() adds cards to. It belongs to the scrolling column inside root, so it
    // must not be used once root is gone.
    QBoxLayout* lanes;
};

// Sets up the bar, the scrolling column and an empty row of lanes. The builder then fills the
// lanes through lane() and returns root. The direction is chosen once from the stage and does not
// follow a later resize.
KitPage kitPage(GalleryStage& stage, const QString& title)
{
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(title);
    bar->setSubtitle(QStringLiteral("orvel kit"));
    column->addWidget(bar);
    auto* scroll = new ScrollColumn(stage.wide() ? 1180 : 420);
    scroll->column()->setContentsMargins(16, 16, 16, 24);
    bar->watch(scroll);
    auto* lanes = new QBoxLayout(stage.wide() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    lanes->setSpacing(16);
    scroll->column()->addLayout(lanes);
    column->addWidget(scroll, 1);
    return {root, lanes};
}

SectionCard* lane(KitPage& page, const QString& title)
{
    auto* card = new SectionCard(title);
    // The equal stretch shares a wide window evenly between the cards, and the top alignment lets
    // each keep its own height and not grow to match the tallest.
    page.lanes->addWidget(card, 1, Qt::AlignTop);
    return card;
}

// Wraps ready-made widgets in a holder in the order given, with one spacing value used for both
// gaps. The widgets should come without a parent, as the holder takes them over.
QWidget* flowOf(std::initializer_list<QWidget*> widgets, int spacing = 8)
{
    auto* holder = new QWidget;
    auto* flow = new FlowLayout(holder, spacing, spacing);
    for (QWidget* w : widgets)
        flow->addWidget(w);
    return holder;
}

// Shows several states of the form at once that would seldom meet in use: an error banner, a
// checked identifier, a masked password and a busy button.
QWidget* signInForm()
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);
    column->addWidget(new BrandMark(26), 0, Qt::AlignHCenter);
    column->addSpacing(22);
    auto* title = new TextLabel(QStringLiteral("Welcome back"), TextStyle::display);
    column->addWidget(title);
    column->addSpacing(4);
    column->addWidget(new TextLabel(QStringLiteral("Log in to sync your todos"), TextStyle::body,
                                    PaletteRole::muted));
    column->addSpacing(20);
    column->addWidget(new ErrorBanner(QStringLiteral("Incorrect username or password.")));
    auto* who = new TextField(QStringLiteral("Email or username"),
                              QStringLiteral("jane@example.com or username"));
    // The check is the sign-in screen's own, so the picture shows its real wording. Nobody types
    // into the field here, so validate() is called by hand, after the validator and the text are
    // both in place.
    who->setValidator(&signin::checkIdentifier);
    who->setText(QStringLiteral("   "));
    who->validate();
    column->addWidget(who);
    column->addSpacing(14);
    auto* password = new TextField(QStringLiteral("Password"), QStringLiteral("••••••••"));
    password->setPasswordMode(true);
    password->setText(QStringLiteral("correct horse"));
    column->addWidget(password);
    column->addSpacing(22);
    auto* login = new Button(QStringLiteral("Log in"));
    login->setBusy(true);
    column->addWidget(login);
    column->addSpacing(16);
    auto* link = new QHBoxLayout;
    link->setSpacing(0);
    link->addStretch(1);
    link->addWidget(new TextLabel(QStringLiteral("New here? "), TextStyle::body, PaletteRole::muted));
    link->addWidget(new LinkButton(QStringLiteral("Create an account")));
    link->addStretch(1);
    column->addLayout(link);
    return form;
}

QWidget* formsPage(GalleryStage& stage)
{
    KitPage page = kitPage(stage, QStringLiteral("Forms"));
    lane(page, QStringLiteral("Sign in"))->addWidget(signInForm());

    SectionCard* fields = lane(page, QStringLiteral("Fields"));
    auto* search = new TextField({}, QStringLiteral("Search tasks"));
    search->setLeadingIcon(QStringLiteral("search"));
    fields->addWidget(search);
    fields->addSpacing(14);
    auto* title = new TextField(QStringLiteral("What needs doing?"), QStringLiteral("e.g. Call the bank"));
    title->setText(QStringLiteral("Plan the team offsite"));
    fields->addWidget(title);
    fields->addSpacing(14);
    auto* notes = new TextArea(QStringLiteral("Notes (optional)"), QStringLiteral("Add details…"));
    fields->addWidget(notes);
    fields->addSpacing(14);
    fields->addWidget(new FieldLabel(QStringLiteral("Priority")));
    auto* priority = new SegmentedControl(
        {QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
    // Counts from zero, so 1 is Medium.
    priority->setCurrentIndex(1);
    fields->addWidget(priority);
    fields->addSpacing(14);
    fields->addWidget(new FieldLabel(QStringLiteral("How long will it take?")));
    auto* chipRow = new QWidget;
    auto* flow = new FlowLayout(chipRow);
    for (const char* label : {"15m", "30m", "1h", "2h", "4h"}) {
        auto* chip = new ChoiceChip(QString::fromLatin1(label));
        // Wrapping both sides compares the characters; comparing the bare pointers would only
        // compare addresses. Of the five chips just "1h" ends up checked.
        chip->setChecked(QLatin1String(label) == QLatin1String("1h"));
        flow->addWidget(chip);
    }
    fields->addWidget(chipRow);
    fields->addSpacing(10);
    // The trailing underscore is there because auto is a keyword.
    auto* auto_ = new SwitchRow(QStringLiteral("Mark it done by itself"),
                                QStringLiteral("For things that finish by happening."));
    auto_->setChecked(true);
    fields->addWidget(auto_);
    fields->addSpacing(6);
    fields->addWidget(new FieldLabel(QStringLiteral("Background")));
    auto* opacity = new SliderRow(0, 100, 5);
    // Turns the number into the text to show: the 80 set below reads as "80%".
    opacity->setFormatter([](int v) { return QString::number(v) + QLatin1Char('%'); });
    opacity->setValue(80);
    fields->addWidget(opacity);
    return page.root;
}

QWidget* buttonsPage(GalleryStage& stage)
{
    KitPage page = kitPage(stage, QStringLiteral("Buttons"));
    SectionCard* kinds = lane(page, QStringLiteral("Kinds"));
    // One row for each look. An empty icon means a button with text only; as with the sample
    // tasks, the loop tests the first character, so null is not allowed here.
    const struct {
        const char* text;
        ButtonKind kind;
        const char* icon;
    } variants[] = {
        {"Create account", ButtonKind::filled, ""}, {"New task", ButtonKind::filled, "add"},
        {"Try again", ButtonKind::tonal, "refresh"}, {"Edit account", ButtonKind::outlined, "edit"},
        {"Immersive", ButtonKind::text, "open_in_full"}, {"Delete", ButtonKind::dangerOutlined, ""},
        {"Remove", ButtonKind::danger, ""},
    };
    for (const auto& v : variants) {
        auto* button = new Button(QString::fromUtf8(v.text), v.kind, ButtonSize::compact);
        if (*v.icon)
            button->setIconName(QString::fromLatin1(v.icon));
        // Left alignment keeps each button as wide as its text needs; without it the column would
        // stretch them all to the width of the card.
        kinds->addWidget(button, 0, Qt::AlignLeft);
        kinds->addSpacing(8);
    }

    SectionCard* states = lane(page, QStringLiteral("States"));
    states->addWidget(new Button(QStringLiteral("Log in")));
    states->addSpacing(10);
    auto* busy = new Button(QStringLiteral("Log in"));
    busy->setBusy(true);
    states->addWidget(busy);
    states->addSpacing(10);
    auto* off = new Button(QStringLiteral("Save changes"));
    // The disabled look, as opposed to the busy one above and below it.
    off->setEnabled(false);
    states->addWidget(off);
    states->addSpacing(10);
    auto* busyOutline = new Button(QStringLiteral("Check for updates"), ButtonKind::outlined);
    busyOutline->setBusy(true);
    states->addWidget(busyOutline);
    states->addSpacing(14);
    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(8);
    sizes->addWidget(new Button(QStringLiteral("Regular")));
    sizes->addWidget(new Button(QStringLiteral("Compact"), ButtonKind::filled, ButtonSize::compact));
    sizes->addWidget(new Button(QStringLiteral("Small"), ButtonKind::tonal, ButtonSize::small));
    sizes->addStretch(1);
    states->column()->addLayout(sizes);

    SectionCard* icons = lane(page, QStringLiteral("Icon buttons"));
    auto* iconRow = new QWidget;
    auto* flow = new FlowLayout(iconRow, 6, 6);
    // Each name serves twice, as the icon to draw and as the button's text, so an icon that fails
    // to draw can be traced back to its name.
    for (const char* name : {"chevron_left", "chevron_right", "close", "tune", "share", "expand_more",
                             "content_copy", "delete_outline"})
        flow->addWidget(new IconButton(QString::fromLatin1(name), QString::fromLatin1(name)));
    icons->addWidget(iconRow);
    icons->addSpacing(12);
    auto* logout = new IconButton(QStringLiteral("logout"), QStringLiteral("Log out"));
    logout->setTint(QColor::fromRgba(tone::rose));
    auto* fabRow = new QHBoxLayout;
    fabRow->addWidget(logout);
    fabRow->addStretch(1);
    // Here the button stands in a row like any other widget, so unlike the one in taskPage() it
    // needs no step to place it.
    fabRow->addWidget(new FloatingButton(QStringLiteral("add"), QStringLiteral("New task")));
    icons->column()->addLayout(fabRow);
    icons->addSpacing(12);
    auto* linkRow = new QHBoxLayout;
    linkRow->setSpacing(0);
    linkRow->addWidget(new TextLabel(QStringLiteral("New here? "), TextStyle::body, PaletteRole::muted));
    linkRow->addWidget(new LinkButton(QStringLiteral("Create an account")));
    linkRow->addStretch(1);
    icons->column()->addLayout(linkRow);
    return page.root;
}

QWidget* marksPage(GalleryStage& stage)
{
    KitPage page = kitPage(stage, QStringLiteral("Marks"));
    SectionCard* brand = lane(page, QStringLiteral("Brand and banners"));
    brand->addWidget(new BrandMark(18), 0, Qt::AlignLeft);
    brand->addSpacing(12);
    brand->addWidget(new BrandMark(26), 0, Qt::AlignLeft);
    brand->addSpacing(12);
    brand->addWidget(new BrandMark(36), 0, Qt::AlignLeft);
    brand->addSpacing(18);
    brand->addWidget(new FieldLabel(QStringLiteral("Email or username")));
    brand->addWidget(new ErrorBanner(QStringLiteral("Could not reach the server. Check your connection.")));
    brand->addWidget(new ErrorBanner(QStringLiteral("Give your task a title.")));

    SectionCard* chips = lane(page, QStringLiteral("Chips, avatars, spinners"));
    auto* high = new Chip(QStringLiteral("High"), QColor::fromRgba(tone::rose));
    high->setDot(true);
    auto* medium = new Chip(QStringLiteral("Medium"), QColor::fromRgba(tone::amber));
    medium->setDot(true);
    auto* low = new Chip(QStringLiteral("Low"), QColor::fromRgba(tone::emerald));
    low->setDot(true);
    chips->addWidget(flowOf({high, medium, low, new Chip(QStringLiteral("Done"), QColor::fromRgba(tone::emerald)),
                             new Chip(QStringLiteral("View only"), PaletteRole::faint),
                             new Chip(QStringLiteral("12"), PaletteRole::muted)}));
    chips->addSpacing(16);
    // The one avatar with colours set by hand, next to three that keep the colours they choose
    // themselves.
    auto* pale = new Avatar(QStringLiteral("AN"), 36);
    pale->setColours(QColor::fromRgba(tone::paleTeal), QColor::fromRgba(tone::darkTeal));
    chips->addWidget(flowOf({new Avatar(QStringLiteral("JD"), 44), new Avatar(QStringLiteral("MK"), 36),
                             pale, new Avatar(QStringLiteral("S"), 28)},
                            12));
    chips->addSpacing(16);
    chips->addWidget(flowOf({new Spinner(20, 2), new Spinner(28, 3), new Spinner(40, 4)}, 18));

    SectionCard* icons = lane(page, QStringLiteral("Icons"));
    auto* grid = new QWidget;
    auto* flow = new FlowLayout(grid, 14, 14);
    // To see a further icon in the pictures, add its name here; the grid wraps by itself.
    for (const char* name :
         {"event", "event_busy", "hourglass_empty", "notes", "person_outline", "link", "visibility",
          "check", "error_outline", "cloud_off", "celebration", "inbox", "star_outline",
          "radio_button_unchecked", "check_circle", "tune", "logout", "mail_outline", "group", "alarm",
          "alarm_add", "alarm_off", "attach_file", "download", "image", "description", "schedule",
          "calendar_today", "share", "edit", "refresh", "system_update", "notifications_active",
          "open_in_full", "expand_more", "expand_less", "chevron_right", "content_copy"})
        flow->addWidget(new IconLabel(QString::fromLatin1(name), 22, PaletteRole::muted));
    icons->addWidget(grid);
    return page.root;
}

QWidget* pillsPage(GalleryStage& stage)
{
    KitPage page = kitPage(stage, QStringLiteral("Choices"));
    SectionCard* bar = lane(page, QStringLiteral("View bar"));
    auto* pills = new QWidget;
    auto* flow = new FlowLayout(pills, 6, 8);
    for (const char* label : {"All", "Today", "Active", "Completed"}) {
        auto* pill = new Pill(QString::fromLatin1(label));
        pill->setPillStyle(PillStyle::inverse);
        // Qt groups auto-exclusive buttons by their parent, and both rows of pills share one. The
        // flag is set only on this first row, so that "Active" here and "Automatic" in the second
        // row can be checked together.
        pill->setAutoExclusive(true);
        pill->setChecked(QLatin1String(label) == QLatin1String("Active"));
        flow->addWidget(pill);
    }
    auto* gap = new Divider(Qt::Vertical);
    // A vertical line has no natural height in a wrapping layout, so it gets one that suits the
    // pills beside it.
    gap->setFixedHeight(20);
    flow->addWidget(gap);
    for (const char* label : {"Automatic", "List", "Week", "Day"}) {
        auto* pill = new Pill(QString::fromLatin1(label));
        pill->setPillStyle(PillStyle::inverse);
        if (QLatin1String(label) == QLatin1String("Automatic")) {
            pill->setChecked(true);
            // Only this pill carries a hint, the view that the automatic choice currently stands
            // for.
            pill->setHint(QStringLiteral("week"));
        }
        flow->addWidget(pill);
    }
    bar->addWidget(pills);
    bar->addSpacing(16);
    auto* accent = new QWidget;
    auto* accentFlow = new FlowLayout(accent, 6, 8);
    // A pill with an icon and no text. It is a plain push button, hence not checkable, while "Day"
    // beside it shows the checked state.
    auto* prev = new Pill({});
    prev->setIconName(QStringLiteral("chevron_left"));
    prev->setCheckable(false);
    accentFlow->addWidget(prev);
    auto* day = new Pill(QStringLiteral("Day"));
    day->setChecked(true);
    accentFlow->addWidget(day);
    accentFlow->addWidget(new Pill(QStringLiteral("Week")));
    accentFlow->addWidget(new Pill(QStringLiteral("Now")));
    auto* undated = new Pill(QStringLiteral("Undated 3"));
    undated->setIconName(QStringLiteral("inbox"));
    accentFlow->addWidget(undated);
    bar->addWidget(accent);
    bar->addSpacing(16);
    bar->addWidget(new FieldLabel(QStringLiteral("Sort tasks by")));
    auto* sort = new QWidget;
    auto* sortFlow = new FlowLayout(sort);
    for (const char* label : {"Urgency", "Deadline", "As listed"}) {
        auto* chip = new ChoiceChip(QString::fromLatin1(label));
        // These chips have a parent of their own, so their exclusive choice does not touch the
        // pills above.
        chip->setAutoExclusive(true);
        chip->setChecked(QLatin1String(label) == QLatin1String("Deadline"));
        sortFlow->addWidget(chip);
    }
    bar->addWidget(sort);
    bar->addSpacing(16);
    bar->addWidget(new FieldLabel(QStringLiteral("Access")));
    auto* access = new SegmentedControl({QStringLiteral("Can view"), QStringLiteral("Can edit")});
    bar->addWidget(access);

    SectionCard* week = lane(page, QStringLiteral("Week"));
    auto* note = new TextLabel(QStringLiteral("Which day the week view starts on, here and on the website."),
                               TextStyle::label, PaletteRole::muted);
    note->setFont(appFont(13));
    note->setWordWrap(true);
    week->addWidget(note);
    week->addSpacing(8);
    auto* monday = new RadioRow(QStringLiteral("Monday"), QStringLiteral("The week runs Monday to Sunday"));
    monday->setChecked(true);
    week->addWidget(monday);
    week->addWidget(new RadioRow(QStringLiteral("Sunday"), QStringLiteral("The week runs Sunday to Saturday")));
    week->addSpacing(6);
    week->addWidget(new SwitchRow(QStringLiteral("Show Saturday and Sunday"),
                                  QStringLiteral("Monday to Friday, so the five columns are wider.")));
    week->addSpacing(12);
    auto* themeRow = new QHBoxLayout;
    themeRow->addWidget(new TextLabel(QStringLiteral("App theme")), 1);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Follow system"), QStringLiteral("Light"), QStringLiteral("Dark")});
    themeRow->addWidget(combo);
    week->column()->addLayout(themeRow);

    SectionCard* menu = lane(page, QStringLiteral("Menu"));
    // The menu has no parent and goes into no layout, because it is a popup and would not be part
    // of a picture of the window. The step below takes a picture of it and shows that in a label.
    auto* account = new Menu;
    account->addHeader(QStringLiteral("Jane Doe"), QStringLiteral("jane@example.com"));
    account->addSeparator();
    account->addItem(QStringLiteral("tune"), QStringLiteral("Settings"), QStringLiteral("settings"));
    account->addItem(QStringLiteral("logout"), QStringLiteral("Log out"), QStringLiteral("logout"),
                     QColor::fromRgba(tone::rose));
    auto* picture = new QLabel;
    // The window is captured as a pointer of its own, so the step does not hold on to the stage.
    // The label is added to the card further down, before any step runs.
    stage.afterShown([account, picture, window = stage.window()] {
        // A menu lays its entries out only once it pops up.
        account->popup(window->mapToGlobal(QPoint(0, 0)));
        // Handles the events that the popup has caused, so that the menu is laid out when it is
        // grabbed.
        QApplication::processEvents();
        const QPixmap shot = account->grab();
        account->hide();
        // No parent will delete the menu, so the step does it. The label keeps only the pixmap.
        account->deleteLater();
        picture->setPixmap(shot);
        // The label was empty when the page was first laid out. The minimum size makes the card
        // grow around the picture, one of the late size changes for which render() goes on
        // handling events before it grabs the window.
        picture->setMinimumSize(shot.size());
    });
    menu->addWidget(picture, 0, Qt::AlignLeft);
    return page.root;
}

// Needs no stage, since it is built inside a step of sheetPage() and leaves no steps itself; one
// added that late would come while the list is being run.
QWidget* newTaskForm()
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->addWidget(new TextLabel(QStringLiteral("New task"), TextStyle::headline), 1);
    head->addWidget(new IconButton(QStringLiteral("close"), QStringLiteral("Close")));
    column->addLayout(head);
    column->addSpacing(14);
    auto* title = new TextField(QStringLiteral("What needs doing?"), QStringLiteral("e.g. Call the bank"));
    column->addWidget(title);
    column->addSpacing(14);
    column->addWidget(new TextArea(QStringLiteral("Notes (optional)"), QStringLiteral("Add details…")));
    column->addSpacing(14);
    column->addWidget(new FieldLabel(QStringLiteral("Priority")));
    auto* priority = new SegmentedControl({QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
    priority->setCurrentIndex(1);
    column->addWidget(priority);
    column->addSpacing(14);
    column->addWidget(new FieldLabel(QStringLiteral("Due date & time")));
    auto* due = new QHBoxLayout;
    auto* date = new Button(QStringLiteral("Tue, Mar 4"), ButtonKind::outlined, ButtonSize::compact);
    date->setIconName(QStringLiteral("calendar_today"));
    auto* time = new Button(QStringLiteral("Time"), ButtonKind::outlined, ButtonSize::compact);
    time->setIconName(QStringLiteral("schedule"));
    // Equal stretches make the two buttons the same width, whatever their texts.
    due->addWidget(date, 1);
    due->addWidget(time, 1);
    column->addLayout(due);
    column->addSpacing(22);
    column->addWidget(new Button(QStringLiteral("Add task")));
    return form;
}

QWidget* sheetPage(GalleryStage& stage)
{
    QWidget* page = taskPage(stage);
    // The sheet is made in a step because it opens over a page that must already have its size.
    // taskPage() registered its own step first, so the floating button has been raised before the
    // sheet exists.
    stage.afterShown([page] {
        auto* sheet = new BottomSheet(page);
        sheet->setContent(newTaskForm());
        sheet->open();
    });
    return page;
}

QWidget* dialogPage(GalleryStage& stage)
{
    QWidget* page = taskPage(stage);
    stage.afterShown([page] {
        // The quoted title is that of the first sample task, so the question matches a card
        // visible behind the dialog. Change the two together.
        Dialog::ask(page, QStringLiteral("Delete this task?"), QStringLiteral("Call the bank about the card"),
                    QStringLiteral("Delete"), {}, QStringLiteral("Keep it"), true);
    });
    return page;
}

// One line of the groups drawer, built from a card so that the selected row can have a filled,
// rounded background.
QWidget* groupRow(const QString& name, QRgb colour, int count, bool selected, int depth = 0)
{
    auto* row = new Card;
    row->setRadius(10);
    // Rows that are not selected keep the card but with a transparent border and fill, so all rows
    // have the same size and the texts line up.
    row->setBorderTint(selected ? QColor::fromRgba(tone::paleTeal) : QColor(Qt::transparent));
    row->setFillTint(selected ? QColor::fromRgba(tone::paleTeal) : QColor(Qt::transparent));
    // Each level moves the row 16 pixels to the right: depth 0 starts at 10, depth 1 at 26.
    row->column()->setContentsMargins(10 + depth * 16, 9, 12, 9);
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(new Dot(QColor::fromRgba(colour), 10));
    // Both branches are wrapped in Tint because a colour and a palette role are different types,
    // and the conditional operator needs a common one.
    auto* label = new TextLabel(name, TextStyle::bodyStrong,
                                selected ? Tint(QColor::fromRgba(tone::deepTeal)) : Tint(PaletteRole::text));
    if (selected)
        label->setFont(appFont(14, 800));
    line->addWidget(label, 1);
    // A count of zero leaves the number out, as in the "All groups" row.
    if (count > 0)
        line->addWidget(new TextLabel(QString::number(count), TextStyle::small,
                                      selected ? Tint(QColor::fromRgba(tone::deepTeal)) : Tint(PaletteRole::muted)));
    row->column()->addLayout(line);
    return row;
}

QWidget* drawerContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 18, 14, 14);
    column->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->addWidget(new TextLabel(QStringLiteral("Groups"), TextStyle::headline), 1);
    auto* add = new IconButton(QStringLiteral("add"), QStringLiteral("New group"));
    add->setTint(PaletteRole::accent);
    head->addWidget(add);
    column->addLayout(head);
    column->addSpacing(12);
    column->addWidget(groupRow(QStringLiteral("All groups"), 0xFF94A3B8, 0, false));
    column->addWidget(groupRow(QStringLiteral("Errands"), 0xFFF43F5E, 4, false));
    column->addWidget(groupRow(QStringLiteral("Home"), 0xFF14B8A6, 7, true));
    // Garden is shown as a group inside Home by its depth and its place right after it; the rows
    // do not know of each other.
    column->addWidget(groupRow(QStringLiteral("Garden"), 0xFF10B981, 2, false, 1));
    column->addWidget(groupRow(QStringLiteral("Work"), 0xFF0EA5E9, 12, false));
    column->addSpacing(14);
    column->addWidget(heading(QStringLiteral("Shared with me")));
    column->addWidget(groupRow(QStringLiteral("Groceries"), 0xFFA855F7, 3, false));
    // Takes up the spare height, so the rows stay together at the top of a tall drawer.
    column->addStretch(1);
    return content;
}

QWidget* drawerPage(GalleryStage& stage)
{
    QWidget* page = taskPage(stage);
    stage.afterShown([page] {
        auto* drawer = new SideDrawer(page);
        drawer->setContent(drawerContent());
        drawer->open();
    });
    return page;
}

QWidget* toastPage(GalleryStage& stage)
{
    QWidget* page = taskPage(stage);
    stage.afterShown([page] {
        Toast::show(page, QStringLiteral("Ana shared this with you as view-only."));
        // The action's callback is empty because nobody presses "Undo" in a picture; it is there
        // for the button to be shown.
        Toast::show(page, QStringLiteral("Task deleted."), QStringLiteral("Undo"), [] {});
    });
    return page;
}

QWidget* emptyPage(GalleryStage& stage)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(QStringLiteral("Groceries"));
    bar->setSubtitle(QStringLiteral("Shared by Ana · view only"));
    bar->setBackVisible(true);
    column->addWidget(bar);
    // Two empty states on one page, side by side or stacked. The divider below has to run across
    // this direction: a vertical line between neighbours, a horizontal one between stacked parts.
    auto* states = new QBoxLayout(stage.wide() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    states->addWidget(new EmptyState(QStringLiteral("celebration"), QStringLiteral("All clear"),
                                     QStringLiteral("Nothing here. Tap + to add a task.")));
    if (stage.wide())
        states->addWidget(new Divider(Qt::Vertical));
    else
        states->addWidget(new Divider);
    states->addWidget(new EmptyState(QStringLiteral("cloud_off"), QStringLiteral("Could not load"),
                                     QStringLiteral("Could not reach the server. Check your connection."),
                                     QStringLiteral("Try again")));
    column->addLayout(states, 1);
    auto* fab = new FloatingButton(QStringLiteral("add"), QStringLiteral("New task"), page);
    // Places the button just as taskPage() does, 16 pixels from the right and bottom edges, once
    // the page has its size.
    stage.afterShown([fab, page] {
        fab->move(page->width() - fab->width() - 16, page->height() - fab->height() - 16);
        fab->raise();
    });
    return page;
}

// Built by hand and not through kitPage(), because its cards stand in a single column at both
// sizes; a wide window only raises the column's width from 420 to 640.
QWidget* settingsPage(GalleryStage& stage)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(QStringLiteral("Settings"));
    bar->setBackVisible(true);
    column->addWidget(bar);
    auto* scroll = new ScrollColumn(stage.wide() ? 640 : 420);
    scroll->column()->setContentsMargins(16, 8, 16, 32);
    scroll->column()->setSpacing(16);
    bar->watch(scroll);
    column->addWidget(scroll, 1);

    auto* account = new SectionCard(QStringLiteral("Account"));
    auto* who = new QHBoxLayout;
    who->setSpacing(14);
    who->addWidget(new Avatar(QStringLiteral("JD"), 44));
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* name = new TextLabel(QStringLiteral("Jane Doe"), TextStyle::subtitle);
    name->setFont(appFont(15, 700));
    names->addWidget(name);
    names->addWidget(new TextLabel(QStringLiteral("jane@example.com"), TextStyle::caption, PaletteRole::muted));
    names->addWidget(new TextLabel(QStringLiteral("@jane"), TextStyle::small, PaletteRole::faint));
    who->addLayout(names, 1);
    account->column()->addLayout(who);
    account->addSpacing(14);
    auto* edit = new Button(QStringLiteral("Edit account"), ButtonKind::outlined, ButtonSize::compact);
    edit->setIconName(QStringLiteral("edit"));
    account->addWidget(edit, 0, Qt::AlignLeft);
    scroll->column()->addWidget(account);

    auto* look = new SectionCard(QStringLiteral("Appearance"));
    auto* themeRow = new QHBoxLayout;
    themeRow->addWidget(new TextLabel(QStringLiteral("App theme")), 1);
    auto* combo = new QComboBox;
    // No entry is chosen explicitly. A combo box that was empty selects the first item it gets, so
    // the picture shows "Follow system".
    combo->addItems({QStringLiteral("Follow system"), QStringLiteral("Light"), QStringLiteral("Dark")});
    themeRow->addWidget(combo);
    look->column()->addLayout(themeRow);
    scroll->column()->addWidget(look);

    auto* widget = new SectionCard(QStringLiteral("Home-screen widget"));
    widget->addWidget(new FieldLabel(QStringLiteral("Background")));
    auto* opacity = new SliderRow(0, 100, 5);
    opacity->setFormatter([](int v) { return QString::number(v) + QLatin1Char('%'); });
    opacity->setValue(65);
    widget->addWidget(opacity);
    auto* hint = new TextLabel(QStringLiteral("Lower it to let your wallpaper through."), TextStyle::small,
                               PaletteRole::faint);
    widget->addWidget(hint);
    widget->addSpacing(12);
    auto* update = new Button(QStringLiteral("Check for updates"), ButtonKind::outlined, ButtonSize::compact);
    update->setIconName(QStringLiteral("system_update"));
    widget->addWidget(update, 0, Qt::AlignLeft);
    scroll->column()->addWidget(widget);
    return page;
}

} // namespace

// The order here is the order of pageNames() and of the pictures. The shared "kit-" start lets
// render() pick out these pages by prefix, and a new builder shows up in the gallery only once it
// is listed here.
void addKitPages(Gallery& gallery)
{
    gallery.addPage(QStringLiteral("kit-forms"), formsPage);
    gallery.addPage(QStringLiteral("kit-buttons"), buttonsPage);
    gallery.addPage(QStringLiteral("kit-marks"), marksPage);
    gallery.addPage(QStringLiteral("kit-choices"), pillsPage);
    gallery.addPage(QStringLiteral("kit-sheet"), sheetPage);
    gallery.addPage(QStringLiteral("kit-dialog"), dialogPage);
    gallery.addPage(QStringLiteral("kit-drawer"), drawerPage);
    gallery.addPage(QStringLiteral("kit-toast"), toastPage);
    gallery.addPage(QStringLiteral("kit-empty"), emptyPage);
    gallery.addPage(QStringLiteral("kit-settings"), settingsPage);
}

} // namespace orvel

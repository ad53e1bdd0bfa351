// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"
#include "app/gallery.h"
#include "app/screen_galleries.h"
#include "screens/share_screen.h"
#include "ui/button.h"

#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace orvel {

namespace {

// Builds the sharing screen over canned HTTP answers and registers it as loading, failed, empty,
// filled and with its reset button pressed. Each page goes through one builder, which lets a
// callback place the answers before the screen exists and then turns the event loop until loading
// ends. Times in the answers are offsets from the session's own clock, which the screen is given
// too, so the ages shown do not depend on when the gallery runs.
const char* kLink = R"([{"id":9,"url":"https://orvel.example.com/p/q7Xk2mPz9dLr4tVa","is_active":true,)"
                    R"("show_completed":true,"view_count":5,"last_viewed_at":"%1"}])";

// Three people: one without an account yet, one who has not accepted, one who has opened it.
QByteArray threePeople(const QDateTime& now)
{
    return QStringLiteral(
               R"([{"id":5,"email":"sam.rivera@example.com","access":"read","status":"waiting",)"
               R"("invite_url":"https://orvel.example.com/invite/r8Jw"},)"
               R"({"id":6,"email":"lee@example.com","access":"write","status":"invited","person":"Lee Park"},)"
               R"({"id":7,"email":"kim@example.com","access":"read","status":"accepted","person":"Kim Osei",)"
               R"("last_seen_at":"%1"}])")
        .arg(now.addDays(-2).toString(Qt::ISODate))
        .toUtf8();
}

// Runs the event loop until done() holds, for at most a second: the canned service answers
// on the next turns of the loop.
void waitFor(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    tick.start(5);
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    // The first check avoids entering the loop when nothing is left to wait for. After that the
    // condition is looked at every 5 ms, so an answer at 12 ms ends the wait at about 15. Running
    // out of time is not reported: the caller goes on with whatever state it has.
    if (!done())
        loop.exec();
}

// The sharing page of the "Trip" group over a signed-in fixture session; serve adjusts the
// canned answers first.
QWidget* sharePage(const std::function<void(FixtureSession&)>& serve, bool settle = true)
{
    auto* page = new QWidget;
    auto* session = new FixtureSession(page);
    session->signIn();
    // Answers must be in place before the screen is built, since it may ask for them from then on.
    // An empty function leaves the session's answers as they are.
    if (serve)
        serve(*session);
    auto* screen = new ShareScreen(session->app(), QStringLiteral("Trip to Lisbon"), 3, std::nullopt);
    const QDateTime now = session->now;
    screen->setClock([now] { return now; });
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    // A page whose request is held must pass false, or building it would use up the whole second.
    if (settle)
        waitFor([screen] { return !screen->loading(); });
    return page;
}

void serveLinkAndPeople(FixtureSession& session)
{
    // 90 * 60 is 5400 seconds, so the link was last viewed an hour and a half before the fixture's
    // time.
    const QString viewed = session.now.addSecs(-90 * 60).toString(Qt::ISODate);
    session.http.answer("GET", QStringLiteral("/public-links/"), QString::fromUtf8(kLink).arg(viewed).toUtf8());
    session.http.answer("GET", QStringLiteral("/shares/"), threePeople(session.now));
}

} // namespace

void addSharingPages(Gallery& gallery)
{
    gallery.addPage(QStringLiteral("share-loading"), [](GalleryStage&) {
        return sharePage([](FixtureSession& session) { session.http.hold("GET", QStringLiteral("/shares/")); },
                         false);
    });
    gallery.addPage(QStringLiteral("share-error"), [](GalleryStage&) {
        return sharePage([](FixtureSession& session) {
            // The body is HTML and not JSON, so the screen has to find its error text without a
            // detail from the service.
            session.http.answer("GET", QStringLiteral("/shares/"), QByteArrayLiteral("<html>Bad gateway</html>"), 502);
        });
    });
    gallery.addPage(QStringLiteral("share-empty"), [](GalleryStage&) { return sharePage({}); });
    gallery.addPage(QStringLiteral("share-people"), [](GalleryStage&) { return sharePage(serveLinkAndPeople); });
    gallery.addPage(QStringLiteral("share-reset"), [](GalleryStage& stage) {
        QWidget* page = sharePage(serveLinkAndPeople);
        stage.afterShown([page] {
            // The button is found by its object name; if that name changes, the page still appears
            // but with nothing pressed.
            if (auto* reset = page->findChild<Button*>(QStringLiteral("shareReset")))
                reset->click();
        });
        return page;
    });
}

} // namespace orvel
